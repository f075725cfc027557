/*
 * Supplies from_chars and to_chars for float and double through the C library, and compiles to
 * nothing where the standard library announces its own or is libstdc++. Reading checks the text,
 * copies it to add a terminator and maps the stop position back to the caller's range. Writing
 * tries rising digit counts until the text reads back as the same value. Both report failure
 * through the result's error code and throw nothing.
 */
#include <gloamrest/engine/core/Portability.h>

#if !defined(__cpp_lib_to_chars) && !defined(__GLIBCXX__)

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gloam::portable {

namespace {

bool StartsWithHexPrefix(const char* first, const char* last) {
  return last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
}

// strtod accepts more than from_chars does (leading space, '+', a "0x"
// prefix) and needs a terminated text: both are handled here.
template <typename Number>
std::from_chars_result ReadFloating(const char* first, const char* last, Number& value) noexcept {
  // The minus is skipped for the checks only; strtod still reads it from the copy. Empty text and
  // a lone "-" both end up with digits == last.
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || *digits == '+' || *digits == ' ' || (*digits >= '\t' && *digits <= '\r') ||
      StartsWithHexPrefix(digits, last))
    return {first, std::errc::invalid_argument};
  char buffer[128];
  std::string longText;
  const std::size_t length = static_cast<std::size_t>(last - first);
  const char* text = buffer;
  try {
    // Strictly less, to leave room for the terminator: up to 127 characters stay on the stack.
    if (length < sizeof buffer) {
      std::memcpy(buffer, first, length);
      buffer[length] = '\0';
    } else {
      longText.assign(first, last);
      text = longText.c_str();
    }
  } catch (...) {
    // The function is noexcept, so a failed allocation has to become an error code here.
    return {first, std::errc::not_enough_memory};
  }
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an older ERANGE would be mistaken
  // for this call's.
  errno = 0;
  Number parsed;
  if constexpr (std::is_same_v<Number, float>)
    parsed = std::strtof(text, &end);
  else
    parsed = std::strtod(text, &end);
  if (end == text) return {first, std::errc::invalid_argument};
  // The offset in the copy is the same in the caller's text: "1.5abc" stops at first + 3. On any
  // error value stays untouched.
  const char* stop = first + (end - text);
  // Underflow to a subnormal or zero is still a value; only overflow is out of range.
  if (errno == ERANGE && std::isinf(parsed)) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc{}};
}

template <typename Number>
Number ReadBack(const char* text) {
  if constexpr (std::is_same_v<Number, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// The fewest significant digits that read back exactly, then the shorter of
// the fixed and the scientific spelling (fixed on a tie).
template <typename Number>
std::to_chars_result WriteFloating(char* first, char* last, Number value) noexcept {
  char text[64];
  int written = 0;
  if (std::isnan(value)) {
    written = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    written = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    written = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    // 9 digits for a float and 17 for a double always read back exactly, so the last count needs
    // no test.
    constexpr int kMaxDigits = std::is_same_v<Number, float> ? 9 : 17;
    char scientific[64];
    int digits = 1;
    for (; digits < kMaxDigits; ++digits) {
      // The precision counts digits after the point, hence digits - 1. A float 0.1 already passes
      // with one digit, as "1e-01".
      std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
      if (ReadBack<Number>(scientific) == value) break;
    }
    int sciLength = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    char fixed[400];
    // Decimals needed to show the same digits in fixed form. 1234.5 has 5 digits and exponent 3,
    // so 1 decimal; 1e20 would give -20, held at 0.
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    const int fixedLength = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
    // 0.001 ties with "1e-03" at 5 characters and stays fixed, while 1e20 takes 21 characters
    // against 5 for "1e+20".
    if (fixedLength > 0 && fixedLength <= sciLength && fixedLength < static_cast<int>(sizeof text)) {
      std::memcpy(text, fixed, static_cast<std::size_t>(fixedLength) + 1);
      written = fixedLength;
    } else {
      std::memcpy(text, scientific, static_cast<std::size_t>(sciLength) + 1);
      written = sciLength;
    }
  }
  // Checked before copying, so a range too small is left unwritten. No terminator is added; the
  // returned pointer marks the end.
  if (written < 0 || written > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(written));
  return {first + written, std::errc{}};
}

}  // namespace

std::from_chars_result from_chars(const char* first, const char* last, float& value) noexcept {
  return ReadFloating(first, last, value);
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) noexcept {
  return ReadFloating(first, last, value);
}

std::to_chars_result to_chars(char* first, char* last, float value) noexcept {
  return WriteFloating(first, last, value);
}

std::to_chars_result to_chars(char* first, char* last, double value) noexcept {
  return WriteFloating(first, last, value);
}

}  // namespace gloam::portable

#endif
