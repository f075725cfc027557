#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/AudioSource.h>

namespace AI {

// Lets a zombie hurt the player: within reach of "Hands" it plays its attack
// and drains health (a boss takes it all), unless the shield or the
// telekinetic grab blocks it.
class ZombieAttack : public gloam::Component {
public:
  static constexpr float kReach = 3.5f;       // world units between the zombie and "Hands"
  static constexpr float kDrainPerSecond = 0.5f;
  static constexpr float kHitDelay = 0.2f;

  // Set at creation, whatever scene data held.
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
  void Block();
  void BlockOff();
  gloam::Routine HitPause();
};

}  // namespace AI
