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

/// The main zombie spawner: clones a drawn template (the boss at index 2 one time in fifteen) at a
/// drawn spawn point through the object pool, waiting less and less as the match goes on. The one
/// named "SpawnPoints2" keeps its pace and is off in the bosses-only mode; the others spawn only
/// the boss in that mode. In the game scenes on "Spawner" and "SpawnPoints2". No spawn happens
/// while EventManager::isAllBlock holds: that wait is lost, not postponed.
class SpawnManager : public gloam::Component {
public:
  /// The name of the spawner that keeps its pace and is off in the bosses-only mode.
  static constexpr const char* kFixedPaceName = "SpawnPoints2";
  /// The boss's index in mobTemplates.
  static constexpr std::size_t kBossIndex = 2;
  /// The draw of 0..14 that brings the boss; any other draw takes one of the templates before the
  /// last, evenly.
  static constexpr int kBossDraw = 7;
  /// Draws are made in 0..kDrawCount - 1.
  static constexpr int kDrawCount = 15;
  /// Seconds taken off both waits per second of game time, down to the floors below.
  static constexpr float kPaceRamp = 0.015f;
  /// yieldTimeMax stops shrinking at this many seconds.
  static constexpr float kYieldTimeMaxFloor = 3.0f;
  /// yieldTimeMin stops shrinking at this many seconds.
  static constexpr float kYieldTimeMinFloor = 2.0f;

  /// The templates, the boss at index 2 (scene data; at least three, none null).
  std::vector<const gloam::Template*> mobTemplates;
  /// Where clones appear, with the point's position and rotation, drawn evenly (scene data; at
  /// least one, none null).
  std::vector<gloam::SceneObject*> spawnPoints;

private:
  const gloam::Template* obj = nullptr;
  gloam::SceneObject* pos = nullptr;

public:
  /// Spawns per round; a round is followed by one frame's pause.
  std::int32_t amountOfEnemiesToSpawn = 0;
  /// The wait before each spawn is drawn in [yieldTimeMin, yieldTimeMax] seconds of game time; both
  /// shrink as the match goes on (not on the fixed-pace spawner).
  float yieldTimeMin = 0;
  /// See yieldTimeMin.
  float yieldTimeMax = 0;
  /// The last 0..14 draw, kept for inspection (scene data may set it; nothing reads it).
  float RandomTimer = 0;

private:
  float yieldTimeMinSaved = 0;
  float yieldTimeMaxSaved = 0;

public:
  /// Back to the waits the spawner started with; a control may be bound to it ("Reset").
  void Reset();

  /// What the lists must hold ("" when they do). A spawner built in code that fails it logs the
  /// problem at start and spawns nothing.
  static std::string CheckLists(const SpawnManager& spawner);
  /// Scene data: the fields above and "Reset"; a load fails (SceneLoadError) when CheckLists does.
  static void Reflect(gloam::TypeBuilder<SpawnManager>& t);

protected:
  void Start() override;
  void Update() override;

private:
  gloam::Routine Spawn();
  gloam::Routine SpawnBossesOnly();
};

}  // namespace other
