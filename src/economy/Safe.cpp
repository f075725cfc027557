/*
 * Keeps an integer in memory as its sum with a random offset and recovers it by subtraction, so
 * the plain number is not what the object holds.
 */
#include <gloamrest/economy/Safe.h>

#include <gloamrest/engine/core/Random.h>

namespace {

// Two's complement wrap without signed overflow: C++20 defines the
// unsigned-to-signed conversion as modular.
std::int32_t Wrap(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }
std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

// The offset must be declared before value in the class, because value is computed from it. For 7
// and offset -200 it holds -193.
Safe::SafeInt::SafeInt(std::int32_t v)
    : offset(gloam::Random::Range(-1000, 1000)), value(Wrap(Bits(v) + Bits(offset))) {}

std::int32_t Safe::SafeInt::GetValue() const { return Wrap(Bits(value) - Bits(offset)); }

std::string Safe::SafeInt::ToString() const { return std::to_string(GetValue()); }

void Safe::SafeInt::Dispose() {
  offset = 0;
  value = 0;
}

Safe::SafeInt operator+(const Safe::SafeInt& a, const Safe::SafeInt& b) {
  return Safe::SafeInt(Wrap(Bits(a.GetValue()) + Bits(b.GetValue())));
}

Safe::SafeInt operator-(const Safe::SafeInt& a, const Safe::SafeInt& b) {
  return Safe::SafeInt(Wrap(Bits(a.GetValue()) - Bits(b.GetValue())));
}
