#pragma once

#include <cstdint>

/// The tests every balance and stock change of the economy goes through.
namespace coincap {

/// Balances and stocks bought with coins never pass this: one thousand million.
inline constexpr std::int32_t kMaxValue = 1'000'000'000;

/// True when `maxValue - count - balance >= 0`: reaching the cap exactly is allowed, one past it is
/// refused as a whole. Worked in 64 bits so that no stored value can overflow it; a negative count
/// would be a removal and is refused.
constexpr bool CanAdd(std::int32_t maxValue, std::int32_t balance, std::int32_t count) {
  return count >= 0 &&
         static_cast<std::int64_t>(maxValue) - count - static_cast<std::int64_t>(balance) >= 0;
}

/// True when `balance - count >= 0`; a negative count would be an addition and is refused.
constexpr bool CanRemove(std::int32_t balance, std::int32_t count) {
  return count >= 0 && static_cast<std::int64_t>(balance) - count >= 0;
}

}  // namespace coincap
