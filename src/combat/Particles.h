#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Routine.h"
#include "platform/engine/scenedata/Reflection.h"

namespace other {

// The player's energy effect: flares up for a second each time energy is used.
class Particles : public gloam::Component {
public:
  static constexpr float kFlareSize = 0.4f;
  static constexpr float kNormalSize = 0.27f;
  static constexpr float kFlareTime = 1.0f;

  static void Reflect(gloam::TypeBuilder<Particles>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void UseEnergy();
  gloam::Routine PauseUseEnergy();

  gloam::ParticleSystem* ps = nullptr;
};

}  // namespace other
