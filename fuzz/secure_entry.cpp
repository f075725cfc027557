// Secure entries: any text stored under the hashed names of the game's secure
// keys (Base64 of DES-CBC encrypted UTF-16LE, when sound), read the way the
// game reads them. An entry that does not decrypt reads as the key's default.
#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/roulettes/StoredDateTime.h>
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloam::Engine engine{gloamfuzz::OfflineOptions()};
  const std::string_view stored = gloamfuzz::Text(data, size);
  for (const std::string_view key : keys::Secure) gloam::Prefs::SetString(SecurePrefs::HashedName(key), stored);

  const std::optional<std::string> text = SecurePrefs::Read(keys::Coins);
  const std::int32_t coins = SecurePrefs::GetInt(keys::Coins, -7);
  if (!text) GLOAMFUZZ_CHECK(coins == -7);
  SecurePrefs::GetFloat(keys::Hands);
  const EnergyRecord energy = EnergyRecord::FromStored(SecurePrefs::GetString(keys::Energy));
  energy.SelectedIndex();
  energy.WithOwned(EnergyRecord::Red).WithSelected(EnergyRecord::Black);
  try {
    ReadStoredDateTime(keys::RouletteSavedTime, true);
  } catch (const StoredDateTimeError& e) {
    GLOAMFUZZ_CHECK(e.key() == keys::RouletteSavedTime);
  }
  // What the game writes back reads back.
  if (text) {
    SecurePrefs::SetString(keys::Energy, *text);
    GLOAMFUZZ_CHECK(SecurePrefs::Read(keys::Energy) == text);
  }
  return 0;
}
