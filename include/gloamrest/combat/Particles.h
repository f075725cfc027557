#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// The player's energy effect: flares up for a second each time energy is used (UseEnergyEvent). On
/// "Energy/Particles1" and "Energy/Particles2" in the game scenes, beside the ParticleSystem it
/// resizes; an inactive object ignores the event.
class Particles : public gloam::Component {
public:
  /// The particles' start size during a flare.
  static constexpr float kFlareSize = 0.4f;
  /// The particles' start size at rest.
  static constexpr float kNormalSize = 0.27f;
  /// Seconds of game time a flare lasts.
  static constexpr float kFlareTime = 1.0f;

  /// A load fails (SceneLoadError) without a ParticleSystem on the same object.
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
