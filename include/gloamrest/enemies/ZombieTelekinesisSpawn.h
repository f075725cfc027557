#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// Brings in the telekinetic zombie now and then: activates its object and,
// 0.4 seconds later, announces the grab through the hub.
class ZombieTelekinesisSpawn : public gloam::Component {
public:
  static constexpr float kAnnounceDelay = 0.4f;

  std::int32_t yieldTimeMin = 0;  // whole seconds, included
  std::int32_t yieldTimeMax = 0;  // whole seconds, excluded
  gloam::SceneObject* zombieTelekinesis = nullptr;

  static void Reflect(gloam::TypeBuilder<ZombieTelekinesisSpawn>& t);

protected:
  void Start() override;

private:
  gloam::Routine Spawn();
};

}  // namespace other
