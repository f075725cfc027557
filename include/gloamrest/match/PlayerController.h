#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Slider.h>

namespace AI {

/// The player's health for the running game scene and the flag that the player
/// is dead; turns the camera to the telekinetic zombie while it holds the
/// player. On "Player" in every game scene.
///
/// Its statics belong to the thread's engine: they go back to full health,
/// alive and no bar when the outermost engine of the thread is destroyed, and
/// each game scene's start sets them to full and alive again. Health comes
/// back to full on SaveMeEvent, AgainEvent and HealEvent.
class PlayerController : public gloam::Component {
public:
  /// Health as a fraction: 1 is full, 0 or less is none; not clamped.
  static inline thread_local float Hp = 1.0f;
  /// Set by EventManager::Death, cleared by Restore.
  static inline thread_local bool isDead = false;
  /// The health bar: the slider on the object named "hpBar" (found by name at
  /// start); null when the scene has none (health then runs without a bar)
  /// and once that scene is destroyed.
  static inline thread_local gloam::ui::Slider* hpSlider = nullptr;

  /// The camera's controller, given "MoveToZombieTelekinesis" (scene data; required).
  gloam::Animator* animatorCamera = nullptr;

  /// Takes `count` (a fraction of full health) off Hp and shows it on the bar.
  /// Dying is the attackers' business (they call EventManager::Death).
  static void RemoveHp(float count);
  /// Full health, shown on the bar, and alive again.
  static void Restore();

  /// Scene data: "animatorCamera"; a load without it fails (SceneLoadError).
  static void Reflect(gloam::TypeBuilder<PlayerController>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void GrabByZombieTelekinesis();
  void SetDefaultCameraFromTelekinesis();
};

}  // namespace AI
