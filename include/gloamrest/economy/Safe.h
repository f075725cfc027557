#pragma once

#include <cstdint>
#include <string>

/// Masked values: economy amounts never sit in memory as the plain number.
class Safe {
public:
  /// The logical value is `value - offset` in wrapping 32-bit arithmetic.
  struct SafeInt {
    /// The mask.
    std::int32_t offset = 0;
    /// The masked value.
    std::int32_t value = 0;

    /// Zero-filled: logical value 0, as a component field before it loads.
    SafeInt() = default;
    /// A masked copy of `v` under a fresh offset in [-1000, 999], drawn from the current engine's
    /// generator (throws std::logic_error without a current engine).
    explicit SafeInt(std::int32_t v);

    /// The logical value.
    std::int32_t GetValue() const;
    /// The logical value in decimal.
    std::string ToString() const;
    /// Zero-fills both parts: logical value 0.
    void Dispose();

    /// A new mask each time, holding the (wrapping) sum or difference.
    friend SafeInt operator+(const SafeInt& a, const SafeInt& b);
    /// A new mask holding the (wrapping) difference.
    friend SafeInt operator-(const SafeInt& a, const SafeInt& b);
  };
};
