#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/world/GazePointer.h>
#include <gloamrest/engine/world/NavMeshAgent.h>

namespace other {
class EventManager;
}

namespace AI {

class ZombieAttack;

/// The base of every walking enemy: walks at "Hands", obeys the knock orders (Left, Right, Down,
/// All), reacts to the hub's events and runs the death sequence. Abstract: the variants supply the
/// gaze callbacks and the frame tick.
/// A knocked zombie flies to its side until it meets the level's wall, then plays its hit. A second
/// after the knock its death particles go out, and two seconds after that KillZombieEvent is raised
/// and it goes back to the pool. Pointers to a zombie or its parts stay valid while the clone
/// exists (a parked clone is inactive, not freed) and until the scene unloads.
class Zombie : public gloam::Component, public gloam::GazeTarget {
public:
  /// Walls per level: a knock-back ends at or beyond these world x values (the forest, then the
  /// wide arena of winter and the sea shore).
  static constexpr float kForestLeftBorder = 14.2f;  ///< forest, left
  static constexpr float kForestRightBorder = 35.0f;  ///< forest, right
  static constexpr float kWideLeftBorder = -10.0f;  ///< winter and sea shore, left
  static constexpr float kWideRightBorder = 65.0f;  ///< winter and sea shore, right
  /// World units per second of game time a knocked zombie flies sideways.
  static constexpr std::int32_t kKnockSpeed = 50;
  /// World units per second a knocked zombie rises on the sea shore and in winter.
  static constexpr float kRiseSpeed = 5.0f;
  /// World units per second the wind pushes a zombie back, plus kWindStep per frame.
  static constexpr float kWindSpeed = 20.0f;
  /// World units the wind adds per frame.
  static constexpr float kWindStep = 0.5f;
  /// Seconds of game time the wind blows.
  static constexpr float kWindTime = 0.5f;
  /// Seconds of game time the death particles show.
  static constexpr float kParticlesTime = 1.0f;
  /// Seconds of game time from the particles going out to the kill and the recycle.
  static constexpr float kKillDelay = 2.0f;

protected:
  std::int32_t speed = 0;
  float leftBorder = 0;
  float rightBorder = 0;

public:
  /// Knock orders, written by input, skills and gaze, and by scene data; cleared at each new life.
  /// Left and Right fling the zombie that way, Down fells it where it stands, All flings it to a
  /// side drawn once per life.
  bool Left = false;  ///< fling left
  bool Right = false;  ///< fling right
  bool Down = false;  ///< fell on the spot
  bool All = false;  ///< fling to a drawn side

private:
  bool drop = true;
  bool isWall = false;
  bool isStart = false;
  bool isWind = false;

protected:
  bool startZombie = false;

private:
  bool isFinishedWind = false;

protected:
  gloam::Transform* target = nullptr;
  gloam::SceneObject* deathParticles = nullptr;
  gloam::SceneObject* shadow = nullptr;
  other::EventManager* eventManager = nullptr;
  gloam::NavMeshAgent* navmesh = nullptr;
  ZombieAttack* attackScript = nullptr;

private:
  gloam::Animator* animator = nullptr;
  gloam::Transform* _transform = nullptr;
  int side = 0;  // the side drawn for an All knock-back in this life: 1 left, 0 right

public:
  /// The own object's animation controller, looked up when unset, then kept.
  gloam::Animator* cachedAnimator();
  /// Replaces the kept controller.
  void SetCachedAnimator(gloam::Animator* value) { animator = value; }
  /// The own object's transform, looked up when unset, then kept.
  gloam::Transform* cachedTransform();
  /// Replaces the kept transform.
  void SetCachedTransform(gloam::Transform* value) { _transform = value; }

  /// The parts a zombie template must carry beside the zombie component (Animator, NavMeshAgent,
  /// AI::ZombieAttack): "" when it does, else what is missing; a scene-data check for every
  /// variant.
  static std::string CheckParts(const Zombie& zombie);
  // The scene-data face every variant shares: the knock orders and the parts check.
  template <class T>
  /// The scene-data face every variant shares: the knock orders and the parts check.
  static void ReflectZombie(gloam::TypeBuilder<T>& t) {
    t.Field("Left", &Zombie::Left)
        .Field("Right", &Zombie::Right)
        .Field("Down", &Zombie::Down)
        .Field("All", &Zombie::All)
        .Check(&Zombie::CheckParts);
  }

protected:
  Zombie() = default;

  void Start() override;
  void OnEnable() override;
  // The base frame tick; a variant's tick runs it.
  void Update() override;
  void OnDestroy() override;

  void Drop();
  virtual void CorrectionPlayer();
  virtual void DestroyAfterSkill();
  virtual void DestroyAfterSpears();
  virtual gloam::Routine DestroyZombie();

  void SetDeathParticlesActive(bool active);

private:
  void Move(bool isLeft);
  void CollisionWall();
  void Dance();
  void Wind();
  gloam::Routine PauseWind();
  void BlockAll();
  void DestroyAfterButton();

  void FlyRight();
  void FlyLeft();
  void HideShadow();
  void TintDeathParticles(gloam::Texture* other::EventManager::*texture);
  void Warn(const std::string& what) const;
};

}  // namespace AI
