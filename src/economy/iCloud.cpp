/*
 * Backs up the player's progress as one JSON record in the engine's secure store and restores it
 * from there. Save gathers the energy record, four stocks, the score and the zombie count from the
 * preferences; the coin balance is not included. Restore checks the whole record first and then
 * writes it in one batch, and PopulateElementsFromCloud loads the menu scene after a success. Both
 * directions leave their outcome in per-thread statics instead of throwing standard exceptions.
 */
#include <gloamrest/economy/iCloud.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>

#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/economy/UserData.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include "platform/engine/core/ThreadStatics.h"

namespace other {

namespace {

constexpr int kMenuScene = 0;

// A decimal int32 with an optional leading "-", and nothing else.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be used up and fit: "-3" passes, while "3.5", "12 " and "2147483648" are
  // refused.
  if (text.empty() || text.front() == '+' || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

thread_local iCloud::RestoreOutcome iCloud::lastRestore;
thread_local iCloud::SaveOutcome iCloud::lastSave;

namespace {
// Registered with ThreadStatics below to put both outcomes back to their defaults.
void FreshOutcomes() {
  iCloud::lastRestore = {};
  iCloud::lastSave = {};
}
[[maybe_unused]] const bool kOutcomesArePerThread = gloam::ThreadStatics::Register(&FreshOutcomes);
}  // namespace

std::string_view iCloud::Describe(RestoreRefusal refusal) {
  switch (refusal) {
    case RestoreRefusal::None: return "";
    case RestoreRefusal::NothingBackedUp: return "nothing is backed up";
    case RestoreRefusal::NotJson: return "the backup is not JSON";
    case RestoreRefusal::NotARecord: return "the backup is not a record of seven texts";
    case RestoreRefusal::BadNumber: return "a number in the backup is not a decimal integer";
    case RestoreRefusal::BadEnergy: return "the energy record in the backup is damaged";
    case RestoreRefusal::StoreFailed: return "the store failed";
  }
  return "";
}

void iCloud::Save() {
  // Cleared first, so an earlier success or error text cannot be taken for the result of this
  // call.
  lastSave = {};
  try {
    UserData data;
    const std::string energy = SecurePrefs::HasKey(keys::Energy) ? SecurePrefs::GetString(keys::Energy)
                                                                 : std::string(EnergyRecord::Default);
    // An unreadable or cut record is what its readers take it for.
    data.energy = EnergyRecord::FromStored(energy).ToString();
    data.hands = std::to_string(SecurePrefs::GetInt(keys::Hands));
    data.shields = std::to_string(SecurePrefs::GetInt(keys::Shields));
    data.spears = std::to_string(SecurePrefs::GetInt(keys::Spears));
    data.saveme = std::to_string(SecurePrefs::GetInt(keys::SaveMe));
    // The score and the zombie count live in the plain preferences, unlike the stocks above.
    // Restore writes them back the same way.
    data.score = std::to_string(gloam::Prefs::GetInt(keys::Score));
    data.countZombie = std::to_string(gloam::Prefs::GetInt(keys::CountZombie));
    gloam::Engine::Current().secure().Write(recordKey, data.ToJson());
    // Reached just when Write has returned without an exception.
    lastSave.saved = true;
  } catch (const std::exception& e) {
    lastSave.error = e.what();
    gloam::Log::Error("the backup was not stored: " + lastSave.error);
  }
}

void iCloud::PopulateElementsFromCloud() {
  lastRestore = Restore();
  // Purchaser and SaveMe copy stored values into memory in their Start, so objects already running
  // would still hold the old numbers. After a refusal the current scene stays.
  if (lastRestore.refusal == RestoreRefusal::None) gloam::SceneManager::LoadScene(kMenuScene);
}

iCloud::RestoreOutcome iCloud::Restore() {
  std::string text;
  try {
    text = gloam::Engine::Current().secure().Read(recordKey);
  } catch (const std::exception& e) {
    return {RestoreRefusal::StoreFailed, e.what()};
  }
  // An empty text is taken as the absence of a backup, not as damaged JSON.
  if (text.empty()) return {RestoreRefusal::NothingBackedUp, {}};

  UserData::ParseError error = UserData::ParseError::None;
  std::string detail;
  const std::optional<UserData> parsed = UserData::FromJson(text, &error, &detail);
  if (!parsed) {
    return {error == UserData::ParseError::NotJson ? RestoreRefusal::NotJson : RestoreRefusal::NotARecord,
            detail};
  }
  const UserData& data = *parsed;

  // Everything is checked before anything is written.
  struct Number {
    // The text pointer refers into parsed, which outlives the array. The member name is used for
    // the error message.
    std::string_view member;
    const std::string* text;
    std::int32_t value = 0;
  };
  // The order matters: the writes below pick the values by position, from 0 for hands to 5 for
  // countZombie.
  std::array<Number, 6> numbers{{{"hands", &data.hands},
                                 {"shields", &data.shields},
                                 {"spears", &data.spears},
                                 {"saveme", &data.saveme},
                                 {"score", &data.score},
                                 {"countZombie", &data.countZombie}}};
  for (Number& n : numbers) {
    const auto value = ParseDecimal(*n.text);
    if (!value)
      return {RestoreRefusal::BadNumber,
              "\"" + std::string(n.member) + "\" is \"" + *n.text + "\", not a decimal integer"};
    n.value = *value;
  }
  // A record its readers would take for the default would drop owned energies.
  if (EnergyRecord::FromStored(data.energy).ToString() != data.energy)
    return {RestoreRefusal::BadEnergy, "\"energy\" is \"" + data.energy + "\", not an energy record"};

  try {
    // All seven or none, also across a crash.
    gloam::Prefs::Batch batch;
    // If one of these writes or the commit throws, the batch is destroyed uncommitted and the
    // handler returns StoreFailed.
    SecurePrefs::SetString(keys::Energy, data.energy);
    SecurePrefs::SetInt(keys::Hands, numbers[0].value);
    SecurePrefs::SetInt(keys::Shields, numbers[1].value);
    SecurePrefs::SetInt(keys::Spears, numbers[2].value);
    SecurePrefs::SetInt(keys::SaveMe, numbers[3].value);
    gloam::Prefs::SetInt(keys::Score, numbers[4].value);
    gloam::Prefs::SetInt(keys::CountZombie, numbers[5].value);
    batch.Commit();
  } catch (const std::exception& e) {
    return {RestoreRefusal::StoreFailed, e.what()};
  }
  // A default outcome carries RestoreRefusal::None, which the caller reads as success.
  return {};
}

void iCloud::Reflect(gloam::TypeBuilder<iCloud>& t) {
  t.Method("Save", &iCloud::Save).Method("PopulateElementsFromCloud", &iCloud::PopulateElementsFromCloud);
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::iCloud, "other::iCloud");
