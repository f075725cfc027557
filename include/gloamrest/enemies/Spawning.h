#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// A wave spawner: new clones of one template along a line, in waves, without the object pool; it
/// ignores the mode and the hub's block. Not in the built-in scenes; for scenes of a host's own.
class Spawning : public gloam::Component {
public:
  /// The template cloned (scene data; required: without it a load fails, and one built in code logs
  /// an error at start and spawns nothing).
  const gloam::Template* hazard = nullptr;
  /// x: half-width of the line (a clone's x is drawn in [-x, x]); y, z: where every clone stands,
  /// in world units.
  gloam::Vector3 spawnValues{};
  /// Clones per wave.
  std::int32_t hazardCount = 0;
  /// Seconds of game time after each clone.
  float spawnWait = 0;
  /// Seconds of game time before the first wave.
  float startWait = 0;
  /// Seconds of game time after each wave.
  float waveWait = 0;

  /// Scene data: the fields above.
  static void Reflect(gloam::TypeBuilder<Spawning>& t);

protected:
  void Start() override;

private:
  gloam::Routine SpawnWaves();
};

}  // namespace other
