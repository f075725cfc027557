/*
 * Brings in health pickups from the pool while the player is hurt. Start launches one endless
 * routine, which polls the shared PlayerController::Hp, waits a random time and places a clone at
 * a random spawn point. Reflect exposes the settings to scene data and attaches a check of them.
 */
#include <gloamrest/enemies/HpSpawn.h>

#include <string>

#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"

namespace other {

void HpSpawn::Start() { StartRoutine(Spawn()); }

gloam::Routine HpSpawn::Spawn() {
  while (true) {
    for (std::int32_t i = 0; i < amountOfItemsToSpawn; ++i) {
      // At 1 or more the wait is skipped too, so the turns run out at once and health is polled
      // again next frame.
      if (AI::PlayerController::Hp >= 1) continue;
      co_await gloam::WaitForSeconds{gloam::Random::Range(yieldTimeMin, yieldTimeMax)};
      // Scene data guarantees both; a spawner built in code without them
      // simply brings nothing.
      if (spawnPoints.empty() || !hpTemplate) continue;
      randomTransform = spawnPoints[static_cast<std::size_t>(
          gloam::Random::Range(0, static_cast<int>(spawnPoints.size())))];
      // A null entry costs the turn, and its wait is already spent.
      if (!randomTransform) continue;
      // Whatever the health is by now: the wait began while hurt.
      gloamrest::facts::internal::TellSpawn(
          hpTemplate,
          gloam::ObjectPool::SpawnObject(*hpTemplate, randomTransform->position(), randomTransform->rotation()));
    }
    // Needed so that a pass which skipped all its turns still suspends; otherwise the loop would
    // spin without end inside one frame.
    co_await gloam::NextFrame{};
  }
}

void HpSpawn::Reflect(gloam::TypeBuilder<HpSpawn>& t) {
  t.Field("hpTemplate", &HpSpawn::hpTemplate)
      .Field("spawnPoints", &HpSpawn::spawnPoints)
      .Field("amountOfItemsToSpawn", &HpSpawn::amountOfItemsToSpawn)
      .Field("yieldTimeMin", &HpSpawn::yieldTimeMin)
      .Field("yieldTimeMax", &HpSpawn::yieldTimeMax)
      .Check([](const HpSpawn& s) -> std::string {
        if (!s.hpTemplate) return "hpTemplate must name the pickup template";
        if (s.spawnPoints.empty()) return "spawnPoints must hold at least one spawn point";
        for (const gloam::Transform* p : s.spawnPoints)
          if (!p) return "spawnPoints must not hold null";
        // Equal values pass and give a constant wait.
        if (s.yieldTimeMin > s.yieldTimeMax) return "yieldTimeMin must not be above yieldTimeMax";
        return {};
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::HpSpawn, "other::HpSpawn");
