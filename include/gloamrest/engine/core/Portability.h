#pragma once

/// @file
/// The few standard facilities that an older standard library (the one the
/// browser build's compiler brings) lacks, under one name for every build:
/// coroutine handles, `bit_cast`, and floating-point `from_chars` / `to_chars`.
/// With a complete library each name is the standard one.

#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
// Clang 14's libc++ has the coroutine types only under their experimental
// names, which its C++20 coroutines accept all the same.
#include <experimental/coroutine>
#endif

#if __has_include(<bit>)
#include <bit>
#endif

namespace gloam::portable {

#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
#endif

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
/// The object representation of `from` read as a `To`.
template <typename To, typename From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}
#endif

using std::from_chars;
using std::to_chars;

#if !defined(__cpp_lib_to_chars) && !defined(__GLIBCXX__)
/// Floating-point text in the "C" locale: decimal digits with an optional
/// leading '-', fraction and exponent, or inf / nan, as std::from_chars reads.
std::from_chars_result from_chars(const char* first, const char* last, float& value) noexcept;
/// As above, for a double.
std::from_chars_result from_chars(const char* first, const char* last, double& value) noexcept;
/// The shortest text that reads back as `value`, fixed or scientific
/// whichever is shorter, as std::to_chars writes.
std::to_chars_result to_chars(char* first, char* last, float value) noexcept;
/// As above, for a double.
std::to_chars_result to_chars(char* first, char* last, double value) noexcept;
#endif

}  // namespace gloam::portable
