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
#include <gloamrest/match/MatchFacts.h>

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
  /// For the variants: the knock speed and this level's walls, set at the first step.
  std::int32_t speed = 0;
  float leftBorder = 0;  ///< world x of the left wall
  float rightBorder = 0;  ///< world x of the right wall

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
  /// True once the first step has run: a later activation is a new life.
  bool startZombie = false;

private:
  bool isFinishedWind = false;

protected:
  /// Looked up once at the first step and kept for the clone's life: parts of
  /// the zombie's own object, or scene objects that live as long as the scene
  /// (a parked clone keeps them too). Null when the scene lacks them.
  gloam::Transform* target = nullptr;  ///< "Hands"
  gloam::SceneObject* deathParticles = nullptr;  ///< the child "DeathParticles"
  gloam::SceneObject* shadow = nullptr;  ///< the child "Shadow", once hidden
  other::EventManager* eventManager = nullptr;  ///< the hub on "Event Mgr"
  gloam::NavMeshAgent* navmesh = nullptr;  ///< its own agent
  ZombieAttack* attackScript = nullptr;  ///< its own attack

private:
  gloam::Animator* animator = nullptr;
  gloam::Transform* _transform = nullptr;
  int side = 0;  // the side drawn for an All knock-back in this life: 1 left, 0 right
  // The first order given in this life and who gave it, then when and where it
  // was carried out: what the knock and kill facts tell.
  bool orderGiven = false;
  gloamrest::facts::Knock knock{};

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
  /// Gives a knock order: sets its flag and, when it is the first order of this life, notes
  /// who gave it for the knock and kill facts. The game's own writers (input, skills, gaze)
  /// go through here; a flag written directly works the same, told as Source::Other.
  void GiveOrder(gloamrest::facts::Order order, gloamrest::facts::Source source);

  /// The scene-data face every variant shares: the knock orders and the parts check.
  template <class T>
  static void ReflectZombie(gloam::TypeBuilder<T>& t) {
    t.Field("Left", &Zombie::Left)
        .Field("Right", &Zombie::Right)
        .Field("Down", &Zombie::Down)
        .Field("All", &Zombie::All)
        .Check(&Zombie::CheckParts);
  }

protected:
  /// Only a variant is a component.
  Zombie() = default;

  /// Subscribes to the hub, takes the level's walls and looks up the parts.
  void Start() override;
  /// A new life (not the first): clears the orders, walks again.
  void OnEnable() override;
  /// The base frame tick; a variant's tick runs it.
  void Update() override;
  /// Leaves the hub's events.
  void OnDestroy() override;

  /// Obeys the knock orders.
  void Drop();
  /// Stops walking and attacking (a knock-back begins).
  virtual void CorrectionPlayer();
  /// The hand skill's order (DestroyZombieEvent): All.
  virtual void DestroyAfterSkill();
  /// The spears' order (SpearsEvent): Down.
  virtual void DestroyAfterSpears();
  /// The death sequence: particles, kill, back to the pool.
  virtual gloam::Routine DestroyZombie();

  /// Shows or hides the child "DeathParticles", if there is one.
  void SetDeathParticlesActive(bool active);
  /// The kill fact, told by a death sequence right after its KillZombieEvent.
  void TellKill();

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
  void TellKnock();
  void HideShadow();
  void TintDeathParticles(gloam::Texture* other::EventManager::*texture);
  void Warn(const std::string& what) const;
};

}  // namespace AI
