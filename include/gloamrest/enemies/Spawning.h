#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// A wave spawner: new clones of one template along a line, in waves, without
// the object pool; it ignores the mode and the hub's block.
class Spawning : public gloam::Component {
public:
  const gloam::Template* hazard = nullptr;
  gloam::Vector3 spawnValues{};  // x: half-width of the line; y, z: where every clone stands
  std::int32_t hazardCount = 0;
  float spawnWait = 0;
  float startWait = 0;
  float waveWait = 0;

  static void Reflect(gloam::TypeBuilder<Spawning>& t);

protected:
  void Start() override;

private:
  gloam::Routine SpawnWaves();
};

}  // namespace other
