/*
 * Holds the stock of revivals during play. Start loads it, StartSaveMe spends one and AddEnergy
 * adds one, both just in memory; Save has to be called to write the count back.
 */
#include <gloamrest/economy/SaveMe.h>

#include <cstdint>
#include <limits>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"

namespace GUIScripts {

void SaveMe::Start() { countSaveMe = Safe::SafeInt(SecurePrefs::GetInt(keys::SaveMe)); }

void SaveMe::StartSaveMe() {
  // An empty stock ends the call before any event is raised.
  if (countSaveMe.GetValue() <= 0) return;
  // Lowered before the events, so Revived carries what is left: from 3 it reports 2.
  countSaveMe = Safe::SafeInt(countSaveMe.GetValue() - 1);
  other::EventManager::SaveMe();
  other::EventManager::RecycleZombie();
  AI::PlayerController::Restore();
  if (gloamrest::facts::internal::Listening())
    gloamrest::facts::internal::Raise(gloamrest::facts::Revived{countSaveMe.GetValue()});
}

void SaveMe::Save() { SecurePrefs::SetInt(keys::SaveMe, countSaveMe.GetValue()); }

void SaveMe::AddEnergy() {
  const std::int32_t count = countSaveMe.GetValue();
  // Uncapped, but a stock must not wrap round to a negative number.
  if (count == std::numeric_limits<std::int32_t>::max()) return;
  // Creates a new SafeInt, which also draws a fresh offset.
  countSaveMe = Safe::SafeInt(count + 1);
}

void SaveMe::Reflect(gloam::TypeBuilder<SaveMe>& t) {
  t.Method("StartSaveMe", &SaveMe::StartSaveMe).Method("Save", &SaveMe::Save).Method("AddEnergy", &SaveMe::AddEnergy);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::SaveMe, "GUIScripts::SaveMe");
