/*
 * Works out the conditions a match is played under and keeps them in statics that other parts,
 * EventManager among them, read. Awake takes the mode from the preferences and the level from the
 * active scene's name, then restores effects, shadows and energy. The statics outlive the
 * component, and FreshLevelContext puts them back to their starting values.
 */
#include <gloamrest/match/LevelManager.h>

#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Scene.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include "platform/engine/core/ThreadStatics.h"

namespace other {

namespace {
void FreshLevelContext() {
  LevelManager::currentLevel = Level::Forest;
  LevelManager::effects = false;
  LevelManager::shadows = false;
  LevelManager::nameEnergy.reset();
  LevelManager::mode = 0;
}
[[maybe_unused]] const bool kLevelContextIsPerThread = gloam::ThreadStatics::Register(&FreshLevelContext);
}  // namespace

const char* ToString(Level level) {
  switch (level) {
    case Level::Forest: return "Forest";
    case Level::Water: return "Water";
    case Level::Winter: return "Winter";
  }
  // Reached only by a value outside the enum.
  return "Forest";
}

void LevelManager::Awake() {
  mode = gloam::Prefs::HasKey(keys::Mode) ? gloam::Prefs::GetInt(keys::Mode) : 0;

  const std::string& scene = gloam::SceneManager::GetActiveScene().name();
  if (scene == "game")
    currentLevel = Level::Forest;
  else if (scene == "wintergame")
    currentLevel = Level::Winter;
  else if (scene == "watergame")
    currentLevel = Level::Water;
  else
    currentLevel = Level::Forest;

  RestoreEffects();
  RestoreEnergy();
}

void LevelManager::RestoreEffects() {
  // Despite the key's name, a stored 1 turns effects on and 0 turns them off; with no key they are
  // on.
  effects = !gloam::Prefs::HasKey(keys::EffectsOff) || gloam::Prefs::GetInt(keys::EffectsOff) == 1;
  shadows = gloam::Prefs::GetInt(keys::Shadows) == 1;
}

void LevelManager::RestoreEnergy() {
  const std::string stored =
      SecurePrefs::HasKey(keys::Energy) ? SecurePrefs::GetString(keys::Energy) : std::string(EnergyRecord::Default);
  const EnergyRecord record = EnergyRecord::FromStored(stored);
  // A selected "1" gives "Red", which EventManager::RestoreEnergy then matches by that exact text,
  // so the names must agree in both places.
  const std::string_view selected = record.SelectedText();
  if (selected == "0")
    nameEnergy = "Blue";
  else if (selected == "1")
    nameEnergy = "Red";
  else if (selected == "2")
    nameEnergy = "Black";
  // Anything else leaves the previous energy in place.
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::LevelManager, "other::LevelManager");
