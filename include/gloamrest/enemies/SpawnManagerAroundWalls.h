#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// Clones one template at spawn points of its own, at a fixed pace, through the object pool; silent
/// in the bosses-only mode and while EventManager::isAllBlock holds (that wait is lost). In the
/// game scenes on "JumpersLeft" and "JumpersRight", for the jumping zombies.
class SpawnManagerAroundWalls : public gloam::Component {
public:
  /// The one template it clones (scene data; required).
  const gloam::Template* mobTemplates = nullptr;
  /// Where clones appear, drawn evenly (scene data; at least one, none null).
  std::vector<gloam::SceneObject*> spawnPoints;

private:
  gloam::SceneObject* pos = nullptr;

public:
  /// Spawns per round; a round is followed by one frame's pause.
  std::int32_t amountOfEnemiesToSpawn = 0;
  /// The wait before each spawn is drawn in [yieldTimeMin, yieldTimeMax] seconds of game time.
  float yieldTimeMin = 0;
  /// See yieldTimeMin.
  float yieldTimeMax = 0;

  /// What the fields must hold ("" when they do). A spawner built in code that fails it logs the
  /// problem at start and spawns nothing.
  static std::string CheckLists(const SpawnManagerAroundWalls& spawner);
  /// Scene data: the fields above; a load fails (SceneLoadError) when CheckLists does.
  static void Reflect(gloam::TypeBuilder<SpawnManagerAroundWalls>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
