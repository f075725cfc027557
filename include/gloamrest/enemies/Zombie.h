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

// The base of every walking enemy: walks at "Hands", obeys the knock orders
// (Left, Right, Down, All), reacts to the hub's events and runs the death
// sequence. Abstract: the variants supply the gaze callbacks and the frame tick.
class Zombie : public gloam::Component, public gloam::GazeTarget {
public:
  // Walls per level: a knock-back ends at or beyond these world x values.
  static constexpr float kForestLeftBorder = 14.2f;
  static constexpr float kForestRightBorder = 35.0f;
  static constexpr float kWideLeftBorder = -10.0f;
  static constexpr float kWideRightBorder = 65.0f;
  static constexpr std::int32_t kKnockSpeed = 50;
  static constexpr float kRiseSpeed = 5.0f;  // Water and Winter: a flying zombie rises
  static constexpr float kWindSpeed = 20.0f;
  static constexpr float kWindStep = 0.5f;
  static constexpr float kWindTime = 0.5f;
  static constexpr float kParticlesTime = 1.0f;
  static constexpr float kKillDelay = 2.0f;

protected:
  std::int32_t speed = 0;
  float leftBorder = 0;
  float rightBorder = 0;

public:
  // Knock orders, written by input, skills and gaze; cleared at each new life.
  bool Left = false;
  bool Right = false;
  bool Down = false;
  bool All = false;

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
  gloam::Animator* cachedAnimator();
  void SetCachedAnimator(gloam::Animator* value) { animator = value; }
  gloam::Transform* cachedTransform();
  void SetCachedTransform(gloam::Transform* value) { _transform = value; }

  // The parts a zombie template must carry beside the zombie component; a
  // scene-data check for every variant.
  static std::string CheckParts(const Zombie& zombie);
  // The scene-data face every variant shares: the knock orders and the parts check.
  template <class T>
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
