/*
 * Spawns clones of a single template at random points after random waits, except in mode 1, where
 * Start leaves before doing anything. Start runs the same CheckLists that Reflect attaches for
 * scene data, then launches the endless Spawn routine. Nothing here alters the wait range, so the
 * pace does not ramp up.
 */
#include <gloamrest/enemies/SpawnManagerAroundWalls.h>

#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include "match/MatchFactsRaise.h"

namespace other {

// Returns the first problem, or an empty string if there is none. Spawn dereferences the template
// and the chosen point untested, so it relies on this result.
std::string SpawnManagerAroundWalls::CheckLists(const SpawnManagerAroundWalls& spawner) {
  if (!spawner.mobTemplates) return "mobTemplates must name the template to clone";
  if (spawner.spawnPoints.empty()) return "spawnPoints needs at least one spawn point";
  for (const gloam::SceneObject* p : spawner.spawnPoints)
    if (!p) return "spawnPoints must not hold null";
  return {};
}

void SpawnManagerAroundWalls::Start() {
  // Tested before the lists, so an incomplete spawner logs no error in this mode.
  if (LevelManager::mode == 1) return;
  // Scene data is checked at load; a spawner put together in code is checked here.
  if (const std::string problem = CheckLists(*this); !problem.empty()) {
    gloam::Log::Error(typeName() + " on '" + gameObject().path() + "': " + problem + "; it spawns nothing");
    return;
  }
  StartRoutine(Spawn());
}

gloam::Routine SpawnManagerAroundWalls::Spawn() {
  while (true) {
    for (std::int32_t i = 0; i < amountOfEnemiesToSpawn; ++i) {
      co_await gloam::WaitForSeconds{gloam::Random::Range(yieldTimeMin, yieldTimeMax)};
      // Read after the wait, so the state at the moment of spawning counts; a blocked turn is
      // lost, not made up later.
      if (EventManager::isAllBlock) continue;
      pos = spawnPoints[static_cast<std::size_t>(gloam::Random::Range(0, static_cast<int>(spawnPoints.size())))];
      gloamrest::facts::internal::TellSpawn(
          mobTemplates,
          gloam::ObjectPool::SpawnObject(*mobTemplates, pos->transform().position(), pos->transform().rotation()));
    }
    // Keeps the outer loop suspending even when the count is zero or negative.
    co_await gloam::NextFrame{};
  }
}

void SpawnManagerAroundWalls::Reflect(gloam::TypeBuilder<SpawnManagerAroundWalls>& t) {
  t.Field("mobTemplates", &SpawnManagerAroundWalls::mobTemplates)
      .Field("spawnPoints", &SpawnManagerAroundWalls::spawnPoints)
      .Field("amountOfEnemiesToSpawn", &SpawnManagerAroundWalls::amountOfEnemiesToSpawn)
      .Field("yieldTimeMin", &SpawnManagerAroundWalls::yieldTimeMin)
      .Field("yieldTimeMax", &SpawnManagerAroundWalls::yieldTimeMax)
      .Check(&SpawnManagerAroundWalls::CheckLists);
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::SpawnManagerAroundWalls, "other::SpawnManagerAroundWalls");
