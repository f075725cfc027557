#pragma once
// The coin balance and the four stocks as the secure store keeps them.
#include <cstdint>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>

namespace economytest {

struct StoredStock {
  std::int32_t coins = 0;
  std::int32_t hands = 0;
  std::int32_t shields = 0;
  std::int32_t spears = 0;
  std::int32_t saveme = 0;
};

inline void PutStock(const StoredStock& s) {
  SecurePrefs::SetInt(keys::Coins, s.coins);
  SecurePrefs::SetInt(keys::Hands, s.hands);
  SecurePrefs::SetInt(keys::Shields, s.shields);
  SecurePrefs::SetInt(keys::Spears, s.spears);
  SecurePrefs::SetInt(keys::SaveMe, s.saveme);
}

}  // namespace economytest
