#pragma once

#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI::ZombieTelekinesis {

// The one special enemy of a game scene: activated by its spawner, it holds the
// player and drains health until twenty-one taps free the player; then it dies
// and gives full health back. An again or a save-me dismisses it at once.
class ZombieTelekinesis : public gloam::Component {
public:
  static constexpr float kDrainPerSecond = 0.07f;
  static constexpr float kGrabDelay = 0.5f;
  static constexpr float kDeathTime = 2.0f;

  // Hidden for good when effects are off.
  std::vector<gloam::SceneObject*> particles;

private:
  gloam::Animator* animator = nullptr;
  gloam::Transform* _transform = nullptr;

public:
  // Looked up on the own object when empty, then kept.
  gloam::Animator* cachedAnimator();
  void SetCachedAnimator(gloam::Animator* value) { animator = value; }
  gloam::Transform* cachedTransform();
  void SetCachedTransform(gloam::Transform* value) { _transform = value; }

  static void Reflect(gloam::TypeBuilder<ZombieTelekinesis>& t);

protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

private:
  void Attack();
  gloam::Routine Grab();
  void DisableZombie();
  void StartDestroyZombie();
  gloam::Routine DestroyZombie();
};

}  // namespace AI::ZombieTelekinesis
