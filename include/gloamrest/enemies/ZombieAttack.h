#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/AudioSource.h>

namespace AI {

/// Lets a zombie hurt the player: within reach of "Hands" it plays its attack and drains health (a
/// boss takes it all at once), unless the shield or the telekinetic grab blocks it; 0.2 seconds
/// after each drain it raises HitEvent, and once health is gone it calls EventManager::Death. On
/// every zombie template. Without "Hands" in the scene it logs a warning at start and stays idle.
class ZombieAttack : public gloam::Component {
public:
  /// World units between the zombie and "Hands" within which it attacks.
  static constexpr float kReach = 3.5f;
  /// Health drained per second of game time in reach (a fraction of full health).
  static constexpr float kDrainPerSecond = 0.5f;
  /// Seconds of game time from a drain to its HitEvent.
  static constexpr float kHitDelay = 0.2f;

  /// The transform of "Hands", found at the first step (null when the scene has none); not scene
  /// data.
  gloam::Transform* target = nullptr;

private:
  gloam::AudioSource* audioZombie = nullptr;
  gloam::Animator* anim = nullptr;
  // Belongs to the component, not to one life: it survives parking.
  bool isBlock = false;

protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  void Attack();
  void TellBlow(bool boss, float before);
  void Block();
  void BlockOff();
  gloam::Routine HitPause();
};

}  // namespace AI
