#pragma once

#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// Brings health pickups into the arena while the player is hurt: after a
// random wait, a clone of the pickup template at a random spawn point.
class HpSpawn : public gloam::Component {
public:
  const gloam::Template* hpTemplate = nullptr;
  std::vector<gloam::Transform*> spawnPoints;

private:
  gloam::Transform* randomTransform = nullptr;

public:
  std::int32_t amountOfItemsToSpawn = 0;
  float yieldTimeMin = 0;
  float yieldTimeMax = 0;

  static void Reflect(gloam::TypeBuilder<HpSpawn>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
