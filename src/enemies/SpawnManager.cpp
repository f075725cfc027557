/*
 * Spawns enemies from a list of templates at random points, at a pace that quickens over time.
 * Start saves the initial wait range, checks the lists and launches one of two endless routines:
 * mixed draws or bosses only. Update shrinks the wait range that the running routine reads at its
 * next turn, and Reset restores the saved one. An object named kFixedPaceName keeps its pace.
 */
#include <gloamrest/enemies/SpawnManager.h>

#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include "match/MatchFactsRaise.h"

namespace other {

// Returns the first problem found, or an empty string when the lists are usable. The routines
// index and dereference these lists without tests of their own, so they may start only after this
// has passed.
std::string SpawnManager::CheckLists(const SpawnManager& spawner) {
  if (spawner.mobTemplates.size() <= kBossIndex)
    return "mobTemplates needs at least three templates (the boss at index 2), has " +
           std::to_string(spawner.mobTemplates.size());
  for (const gloam::Template* t : spawner.mobTemplates)
    if (!t) return "mobTemplates must not hold null";
  if (spawner.spawnPoints.empty()) return "spawnPoints needs at least one spawn point";
  for (const gloam::SceneObject* p : spawner.spawnPoints)
    if (!p) return "spawnPoints must not hold null";
  return {};
}

void SpawnManager::Start() {
  // Saved before the check can return, so Reset has real values to restore even on a spawner that
  // spawns nothing.
  yieldTimeMinSaved = yieldTimeMin;
  yieldTimeMaxSaved = yieldTimeMax;

  // Scene data is checked at load; a spawner put together in code is checked here.
  if (const std::string problem = CheckLists(*this); !problem.empty()) {
    gloam::Log::Error(typeName() + " on '" + gameObject().path() + "': " + problem + "; it spawns nothing");
    return;
  }

  const bool bossesOnly = LevelManager::mode == 1;
  const bool fixedPace = gameObject().name() == kFixedPaceName;
  if (bossesOnly && !fixedPace)
    StartRoutine(SpawnBossesOnly());
  else
    StartRoutine(Spawn());
  // Ends the routine just started, before its first spawn.
  if (bossesOnly && fixedPace) gameObject().SetActive(false);
}

void SpawnManager::Update() {
  if (gameObject().name() == kFixedPaceName) return;
  const float dt = gloam::Time::deltaTime();
  // Each bound is tested before its step and stops on its own, so the last step may carry it
  // slightly under its floor, by less than kPaceRamp * dt.
  if (yieldTimeMax > kYieldTimeMaxFloor) yieldTimeMax -= kPaceRamp * dt;
  if (yieldTimeMin > kYieldTimeMinFloor) yieldTimeMin -= kPaceRamp * dt;
}

// Takes effect from the next wait; one already under way keeps the length it was given.
void SpawnManager::Reset() {
  yieldTimeMin = yieldTimeMinSaved;
  yieldTimeMax = yieldTimeMaxSaved;
}

gloam::Routine SpawnManager::Spawn() {
  while (true) {
    for (std::int32_t i = 0; i < amountOfEnemiesToSpawn; ++i) {
      co_await gloam::WaitForSeconds{gloam::Random::Range(yieldTimeMin, yieldTimeMax)};
      // Skipped, not postponed: the wait is lost.
      if (EventManager::isAllBlock) continue;
      const int r = gloam::Random::Range(0, kDrawCount);
      RandomTimer = static_cast<float>(r);
      // The upper bound is excluded, so the ordinary draw leaves out the last entry: with three
      // templates it gives index 0 or 1, and the boss at 2 comes only from kBossDraw.
      const std::size_t index =
          r == kBossDraw ? kBossIndex
                         : static_cast<std::size_t>(gloam::Random::Range(0, static_cast<int>(mobTemplates.size()) - 1));
      obj = mobTemplates[index];
      pos = spawnPoints[static_cast<std::size_t>(gloam::Random::Range(0, static_cast<int>(spawnPoints.size())))];
      gloamrest::facts::internal::TellSpawn(
          obj, gloam::ObjectPool::SpawnObject(*obj, pos->transform().position(), pos->transform().rotation()));
    }
    // With a count of zero or less the inner loop never waits, and this is the only point where
    // the routine suspends.
    co_await gloam::NextFrame{};
  }
}

gloam::Routine SpawnManager::SpawnBossesOnly() {
  while (true) {
    for (std::int32_t i = 0; i < amountOfEnemiesToSpawn; ++i) {
      co_await gloam::WaitForSeconds{gloam::Random::Range(yieldTimeMin, yieldTimeMax)};
      if (EventManager::isAllBlock) continue;
      // No draw here: CheckLists has made sure the index exists before Start launched the routine.
      obj = mobTemplates[kBossIndex];
      pos = spawnPoints[static_cast<std::size_t>(gloam::Random::Range(0, static_cast<int>(spawnPoints.size())))];
      gloamrest::facts::internal::TellSpawn(
          obj, gloam::ObjectPool::SpawnObject(*obj, pos->transform().position(), pos->transform().rotation()));
    }
    co_await gloam::NextFrame{};
  }
}

void SpawnManager::Reflect(gloam::TypeBuilder<SpawnManager>& t) {
  t.Field("mobTemplates", &SpawnManager::mobTemplates)
      .Field("spawnPoints", &SpawnManager::spawnPoints)
      .Field("amountOfEnemiesToSpawn", &SpawnManager::amountOfEnemiesToSpawn)
      .Field("yieldTimeMin", &SpawnManager::yieldTimeMin)
      .Field("yieldTimeMax", &SpawnManager::yieldTimeMax)
      .Field("RandomTimer", &SpawnManager::RandomTimer)
      .Method("Reset", &SpawnManager::Reset)
      .Check(&SpawnManager::CheckLists);
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::SpawnManager, "other::SpawnManager");
