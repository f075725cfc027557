#pragma once

#include <cstdint>
#include <string>

// Masked values: economy amounts never sit in memory as the plain number.
class Safe {
public:
  // The logical value is `value - offset` in wrapping 32-bit arithmetic.
  struct SafeInt {
    std::int32_t offset = 0;
    std::int32_t value = 0;

    // Zero-filled: logical value 0, as a component field before it loads.
    SafeInt() = default;
    // A masked copy of `v` under a fresh random offset in [-1000, 999].
    explicit SafeInt(std::int32_t v);

    std::int32_t GetValue() const;
    std::string ToString() const;
    void Dispose();

    // A new mask each time, holding the (wrapping) sum or difference.
    friend SafeInt operator+(const SafeInt& a, const SafeInt& b);
    friend SafeInt operator-(const SafeInt& a, const SafeInt& b);
  };
};
