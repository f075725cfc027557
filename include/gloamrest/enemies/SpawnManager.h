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

// The main zombie spawner: clones a drawn template (the boss at index 2 one
// time in fifteen) at a drawn spawn point through the object pool, waiting
// less and less as the match goes on. The one named "SpawnPoints2" keeps its
// pace and is off in the bosses-only mode.
class SpawnManager : public gloam::Component {
public:
  static constexpr const char* kFixedPaceName = "SpawnPoints2";
  static constexpr std::size_t kBossIndex = 2;
  static constexpr int kBossDraw = 7;  // of 0..14
  static constexpr int kDrawCount = 15;
  static constexpr float kPaceRamp = 0.015f;  // seconds less per second of game time
  static constexpr float kYieldTimeMaxFloor = 3.0f;
  static constexpr float kYieldTimeMinFloor = 2.0f;

  std::vector<const gloam::Template*> mobTemplates;
  std::vector<gloam::SceneObject*> spawnPoints;

private:
  const gloam::Template* obj = nullptr;
  gloam::SceneObject* pos = nullptr;

public:
  std::int32_t amountOfEnemiesToSpawn = 0;
  float yieldTimeMin = 0;
  float yieldTimeMax = 0;
  float RandomTimer = 0;

private:
  float yieldTimeMinSaved = 0;
  float yieldTimeMaxSaved = 0;

public:
  // Back to the bounds the spawner started with; a control may be bound to it.
  void Reset();

  // What the lists must hold ("" when they do).
  static std::string CheckLists(const SpawnManager& spawner);
  static void Reflect(gloam::TypeBuilder<SpawnManager>& t);

protected:
  void Start() override;
  void Update() override;

private:
  gloam::Routine Spawn();
  gloam::Routine SpawnBossesOnly();
};

}  // namespace other
