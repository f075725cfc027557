#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/scenedata/Reflection.h>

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
