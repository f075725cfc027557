#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// Brings in the telekinetic zombie now and then: after a drawn wait activates its object and, 0.4
/// seconds later, announces the grab through the hub (StartZombieTelekinesis), unless it was
/// dismissed meanwhile. A wait that ends while the zombie is still about (holding or dying) brings
/// nothing. On "Telekinesis Spawner" in the game scenes.
class ZombieTelekinesisSpawn : public gloam::Component {
public:
  /// Seconds of game time between the activation and the announcement.
  static constexpr float kAnnounceDelay = 0.4f;

  /// The wait is drawn in whole seconds of game time from yieldTimeMin (included) to yieldTimeMax
  /// (excluded).
  std::int32_t yieldTimeMin = 0;
  /// See yieldTimeMin.
  std::int32_t yieldTimeMax = 0;
  /// The telekinetic zombie's object, inactive until it comes (scene data; required).
  gloam::SceneObject* zombieTelekinesis = nullptr;

  /// Scene data: the fields above.
  static void Reflect(gloam::TypeBuilder<ZombieTelekinesisSpawn>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
