/*
 * Converts text between UTF-8 and UTF-16LE and writes bytes as hex digits. Both conversions pass
 * through one 32-bit code point at a time, and the first malformed sequence discards the whole
 * result, so partial text is not returned. A byte-order mark is handled like other characters.
 * Empty input gives an empty result, not nullopt.
 */
#include "platform/services/Crypto.h"

// The text conversions around the ciphers, which need no cipher library and
// so serve every build.
namespace gloam::crypto {

namespace {

// Writes the low byte first: 0x20ac becomes ac 20. The unit must fit in 16 bits.
void AppendUtf16Unit(Bytes& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xff));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Expects a code point its caller has already validated. The lead byte's high bits tell the
// length, and each later byte carries six bits: 0x20ac becomes e2 82 ac.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

}  // namespace

std::optional<Bytes> Utf8ToUtf16Le(std::string_view text) {
  Bytes out;
  // An upper bound: a one-byte character becomes two bytes, and longer ones at most keep pace with
  // this.
  out.reserve(text.size() * 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::uint32_t cp = 0;
    std::size_t length = 0;
    // The smallest code point that needs this length. It catches overlong forms: c0 80 decodes to
    // 0, which is below 0x80.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      cp = lead;
      length = 1;
    } else if ((lead & 0xe0) == 0xc0) {
      cp = lead & 0x1f;
      length = 2;
      minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      cp = lead & 0x0f;
      length = 3;
      minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      cp = lead & 0x07;
      length = 4;
      minimum = 0x10000;
    } else {
      return std::nullopt;  // stray continuation byte or invalid lead
    }
    // Refuses a sequence cut off by the end of the text, before the loop reads its bytes.
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xc0) != 0x80) return std::nullopt;
      // Each byte adds six bits: e2 82 ac grows from 0x2 to 0x82 to 0x20ac.
      cp = (cp << 6) | (next & 0x3f);
    }
    // Overlong forms, encoded surrogates and values past Unicode are malformed.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
    if (cp < 0x10000) {
      AppendUtf16Unit(out, cp);
    } else {
      // Splits the 20 bits left after the subtraction into two halves of ten: 0x1f600 gives v =
      // 0xf600 and the units d83d and de00.
      const std::uint32_t v = cp - 0x10000;
      AppendUtf16Unit(out, 0xd800 | (v >> 10));
      AppendUtf16Unit(out, 0xdc00 | (v & 0x3ff));
    }
    i += length;
  }
  return out;
}

std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  // An even count also keeps the second byte that unitAt reads within range.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  const auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(bytes[i]) | (static_cast<std::uint32_t>(bytes[i + 1]) << 8);
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint32_t unit = unitAt(i);
    i += 2;
    if (unit >= 0xdc00 && unit <= 0xdfff) return std::nullopt;  // lone low surrogate
    if (unit >= 0xd800 && unit <= 0xdbff) {
      // A high surrogate at the very end has no partner to read.
      if (i >= bytes.size()) return std::nullopt;
      const std::uint32_t low = unitAt(i);
      if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
      i += 2;
      // Undoes the split: d83d and de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600.
      AppendUtf8(out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string ToLowerHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    // High half first, with two digits for each byte, so 0x0a becomes "0a".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0f]);
  }
  return text;
}

}  // namespace gloam::crypto
