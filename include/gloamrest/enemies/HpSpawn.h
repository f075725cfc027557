#pragma once

#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// Brings health pickups into the arena while the player is hurt: after a random wait, a clone of
/// the pickup template at a random spawn point, through the object pool. On "Hp Spawner" in the
/// game scenes. A round in which health is full spawns nothing; a wait begun while hurt spawns
/// whatever the health is by its end.
class HpSpawn : public gloam::Component {
public:
  /// The pickup template (scene data; required).
  const gloam::Template* hpTemplate = nullptr;
  /// Where pickups appear, drawn evenly (scene data; at least one, none null).
  std::vector<gloam::Transform*> spawnPoints;

private:
  gloam::Transform* randomTransform = nullptr;

public:
  /// Pickups per round; a round is followed by one frame's pause.
  std::int32_t amountOfItemsToSpawn = 0;
  /// The wait before each pickup is drawn in [yieldTimeMin, yieldTimeMax] seconds of game time; a
  /// load fails when yieldTimeMin is above yieldTimeMax.
  float yieldTimeMin = 0;
  /// See yieldTimeMin.
  float yieldTimeMax = 0;

  /// Scene data: the fields above; a load fails (SceneLoadError) on the rules given with them.
  static void Reflect(gloam::TypeBuilder<HpSpawn>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
