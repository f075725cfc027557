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

// Clones one template at spawn points of its own, at a fixed pace; silent in
// the bosses-only mode.
class SpawnManagerAroundWalls : public gloam::Component {
public:
  const gloam::Template* mobTemplates = nullptr;
  std::vector<gloam::SceneObject*> spawnPoints;

private:
  gloam::SceneObject* pos = nullptr;

public:
  std::int32_t amountOfEnemiesToSpawn = 0;
  float yieldTimeMin = 0;
  float yieldTimeMax = 0;

  static std::string CheckLists(const SpawnManagerAroundWalls& spawner);
  static void Reflect(gloam::TypeBuilder<SpawnManagerAroundWalls>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
