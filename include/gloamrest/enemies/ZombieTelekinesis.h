#pragma once

#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI::ZombieTelekinesis {

/// The one special enemy of a game scene (on "ZombieTelekinesis", tag "ZombieTelekinesis"):
/// activated by its spawner, it holds the player and drains health until twenty-one taps free the
/// player (KillZombieTelekinesisEvent); then it dies in two seconds and gives full health back,
/// unless the player died meanwhile. An again or a save-me dismisses it at once and clears
/// EventManager::isAllBlock.
class ZombieTelekinesis : public gloam::Component {
public:
  /// Health drained per second of game time while active (a fraction of full health).
  static constexpr float kDrainPerSecond = 0.07f;
  /// Seconds of game time from the activation to its "Grab" trigger.
  static constexpr float kGrabDelay = 0.5f;
  /// Seconds of game time its death takes.
  static constexpr float kDeathTime = 2.0f;

  /// Its effects, hidden for good at start when effects are off (scene data).
  std::vector<gloam::SceneObject*> particles;

private:
  gloam::Animator* animator = nullptr;
  gloam::Transform* _transform = nullptr;

public:
  /// The own object's animation controller, looked up when unset, then kept; null when it has none.
  gloam::Animator* cachedAnimator();
  /// Replaces the kept controller.
  void SetCachedAnimator(gloam::Animator* value) { animator = value; }
  /// The own object's transform, looked up when unset, then kept.
  gloam::Transform* cachedTransform();
  /// Replaces the kept transform.
  void SetCachedTransform(gloam::Transform* value) { _transform = value; }

  /// Scene data: "particles"; a load fails (SceneLoadError) without an Animator on the same object.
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
