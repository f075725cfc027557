/*
 * Spawns hazards in endless waves: a first wait, then hazardCount clones spaced by spawnWait, then
 * a pause. The clones are made with Instantiate instead of being taken from the object pool.
 */
#include <gloamrest/enemies/Spawning.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include "match/MatchFactsRaise.h"

namespace other {

void Spawning::Start() {
  if (!hazard) {
    gloam::Log::Error(typeName() + " on '" + gameObject().path() + "': hazard is not set; it spawns nothing");
    return;
  }
  StartRoutine(SpawnWaves());
}

gloam::Routine Spawning::SpawnWaves() {
  co_await gloam::WaitForSeconds{startWait};
  while (true) {
    for (std::int32_t i = 0; i < hazardCount; ++i) {
      // Only x varies: spawnValues.x is a half-width around zero, so 6 gives an x between -6 and
      // 6, while y and z are used as they are.
      const gloam::Vector3 at{gloam::Random::Range(-spawnValues.x, spawnValues.x), spawnValues.y, spawnValues.z};
      gloamrest::facts::internal::TellSpawn(hazard,
                                            &gameObject().engine().Instantiate(*hazard, at, gloam::Quaternion::identity()));
      co_await gloam::WaitForSeconds{spawnWait};
    }
    // Comes on top of the spawnWait after the last clone: with 0.5 and 4 seconds, waves are 4.5
    // seconds apart.
    co_await gloam::WaitForSeconds{waveWait};
  }
}

void Spawning::Reflect(gloam::TypeBuilder<Spawning>& t) {
  t.Field("hazard", &Spawning::hazard)
      .Field("spawnValues", &Spawning::spawnValues)
      .Field("hazardCount", &Spawning::hazardCount)
      .Field("spawnWait", &Spawning::spawnWait)
      .Field("startWait", &Spawning::startWait)
      .Field("waveWait", &Spawning::waveWait)
      .Check([](const Spawning& s) -> std::string {
        return s.hazard ? std::string() : "hazard must name the template to clone";
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::Spawning, "other::Spawning");
