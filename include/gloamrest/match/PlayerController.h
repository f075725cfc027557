#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Slider.h>

namespace AI {

// The player's health for the running game scene and the flag that the player
// is dead; turns the camera to the telekinetic zombie while it holds the player.
class PlayerController : public gloam::Component {
public:
  // Health as a fraction: 1 is full, 0 or less is none; not clamped.
  static inline thread_local float Hp = 1.0f;
  static inline thread_local bool isDead = false;
  // The health bar: the slider on the scene object "hpBar"; null when the
  // scene has none (health then runs without a bar).
  static inline thread_local gloam::ui::Slider* hpSlider = nullptr;

  gloam::Animator* animatorCamera = nullptr;

  static void RemoveHp(float count);
  static void Restore();

  static void Reflect(gloam::TypeBuilder<PlayerController>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void GrabByZombieTelekinesis();
  void SetDefaultCameraFromTelekinesis();
};

}  // namespace AI
