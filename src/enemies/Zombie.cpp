/*
 * Runs a zombie's life from walking to knock-back to recycling, over repeated uses of one pooled
 * object. Knock handlers, and subclasses through GiveOrder, only raise flags; Drop obeys them on a
 * later tick, switching off navigation and attack and moving the body until it meets a border. The
 * first tick that obeys starts DestroyZombie, which reports the kill and recycles the object.
 * Start does the wiring needed once per object, while OnEnable resets the state for each later
 * life.
 */
#include <gloamrest/enemies/Zombie.h>

#include <gloamrest/enemies/ZombieAttack.h>
#include <gloamrest/enemies/ZombieTriggers.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include "match/MatchFactsRaise.h"

namespace AI {

using other::Callback;
using other::EventManager;
using other::Level;
using other::LevelManager;
namespace facts = gloamrest::facts;

// Fills the cache on first use, so callers need not depend on Start having run.
gloam::Animator* Zombie::cachedAnimator() {
  if (!animator) animator = GetComponent<gloam::Animator>();
  return animator;
}

gloam::Transform* Zombie::cachedTransform() {
  if (!_transform) _transform = &transform();
  return _transform;
}

// Lists all missing parts in one message, for example "Animator, NavMeshAgent", or returns an
// empty string. Start and OnEnable use the agent and the attack script without null tests, so a
// zombie lacking them cannot work.
std::string Zombie::CheckParts(const Zombie& zombie) {
  std::string missing;
  auto need = [&](bool present, const char* what) {
    if (!present) missing += missing.empty() ? what : std::string(", ") + what;
  };
  need(zombie.GetComponent<gloam::Animator>() != nullptr, "Animator");
  need(zombie.GetComponent<gloam::NavMeshAgent>() != nullptr, "NavMeshAgent");
  need(zombie.GetComponent<ZombieAttack>() != nullptr, "AI::ZombieAttack");
  return missing.empty() ? std::string() : "a zombie's object also needs: " + missing;
}

// --- creation, enable, destruction -----------------------------------------

void Zombie::Start() {
  // Subscribed once per object, not per life, so a parked clone hears these events too. Each line
  // needs its counterpart in OnDestroy.
  EventManager::DestroyZombieEvent.Subscribe(Callback::Bind(this, &Zombie::DestroyAfterSkill));
  EventManager::SpearsEvent.Subscribe(Callback::Bind(this, &Zombie::DestroyAfterSpears));
  EventManager::RecycleZombieEvent.Subscribe(Callback::Bind(this, &Zombie::DestroyAfterButton));
  EventManager::DanceEvent.Subscribe(Callback::Bind(this, &Zombie::Dance));
  EventManager::WindEvent.Subscribe(Callback::Bind(this, &Zombie::Wind));
  EventManager::StartZombieTelekinesisEvent.Subscribe(Callback::Bind(this, &Zombie::BlockAll));

  speed = kKnockSpeed;
  // From now on OnEnable performs its full reset, which uses the parts cached below.
  startZombie = true;
  if (LevelManager::currentLevel == Level::Forest) {
    leftBorder = kForestLeftBorder;
    rightBorder = kForestRightBorder;
  } else {
    leftBorder = kWideLeftBorder;
    rightBorder = kWideRightBorder;
  }

  gloam::Engine& engine = gameObject().engine();
  // Without "Hands" the zombie has nowhere to walk: it stays put but still
  // obeys knock orders and events.
  gloam::SceneObject* hands = engine.Find("Hands");
  target = hands ? &hands->transform() : nullptr;
  if (!target) Warn("no object \"Hands\" in the scene; it will not walk");

  animator = GetComponent<gloam::Animator>();
  _transform = &transform();
  navmesh = GetComponent<gloam::NavMeshAgent>();
  attackScript = GetComponent<ZombieAttack>();

  // Without the hub only the energy tint of the death particles is lost.
  gloam::SceneObject* hub = engine.Find("Event Mgr");
  eventManager = hub ? hub->GetComponent<EventManager>() : nullptr;
  if (!eventManager) Warn("no hub on \"Event Mgr\"; its death particles keep their texture");

  // The first life sets off here, because OnEnable returned early for it.
  if (target) navmesh->SetDestination(target->position());

  // Without its particles the zombie dies the same, only unseen.
  deathParticles = gameObject().FindChild("DeathParticles");
  if (!deathParticles) Warn("no child \"DeathParticles\"; it dies without particles");

  if (LevelManager::effects) {
    if (LevelManager::nameEnergy == "Red")
      TintDeathParticles(&EventManager::redTexture);
    else if (LevelManager::nameEnergy == "Black")
      TintDeathParticles(&EventManager::blackTexture);
  } else {
    HideShadow();
  }
  if (!LevelManager::shadows) HideShadow();

  SetDeathParticlesActive(false);
}

void Zombie::OnEnable() {
  // A new object is enabled before its creation step: its first life is set up there.
  if (!startZombie) return;

  // A flag left over from the last life would make Drop knock the new zombie on its first tick.
  Left = false;
  Right = false;
  Down = false;
  All = false;
  drop = true;
  isWall = false;
  isStart = false;
  isWind = false;
  isFinishedWind = false;
  side = 0;
  orderGiven = false;

  // Undoes CorrectionPlayer and Dance, which switch the agent off; it is enabled first and then
  // given its path.
  navmesh->SetEnabled(true);
  if (target) navmesh->SetDestination(target->position());
  attackScript->SetEnabled(true);
  SetDeathParticlesActive(false);
  // No routine of the previous life may run on into this one: a late DestroyZombie would count a
  // kill and recycle the new zombie.
  StopAllRoutines();

  gloam::Animator* anim = cachedAnimator();
  anim->ResetTrigger(ZombieTriggers::Attack);
  anim->ResetTrigger(ZombieTriggers::Hit);
  anim->ResetTrigger(ZombieTriggers::Dance);
  anim->SetTrigger(ZombieTriggers::Run);
}

void Zombie::OnDestroy() {
  // Binds the same object and method pairs as Start; one left out would leave the hub with a
  // callback to a destroyed zombie.
  EventManager::DestroyZombieEvent.Unsubscribe(Callback::Bind(this, &Zombie::DestroyAfterSkill));
  EventManager::SpearsEvent.Unsubscribe(Callback::Bind(this, &Zombie::DestroyAfterSpears));
  EventManager::RecycleZombieEvent.Unsubscribe(Callback::Bind(this, &Zombie::DestroyAfterButton));
  EventManager::DanceEvent.Unsubscribe(Callback::Bind(this, &Zombie::Dance));
  EventManager::WindEvent.Unsubscribe(Callback::Bind(this, &Zombie::Wind));
  EventManager::StartZombieTelekinesisEvent.Unsubscribe(Callback::Bind(this, &Zombie::BlockAll));
}

// --- frame tick --------------------------------------------------------------

void Zombie::Update() {
  // Comparing isStart before and after Drop finds the single tick on which it turns true, so the
  // death routine and the knock report start once per life, however many orders follow.
  const bool wasStarted = isStart;
  Drop();
  if (isStart && !wasStarted) {
    StartRoutine(DestroyZombie());
    TellKnock();
  }

  if (!isWind) return;
  // Despite its name, the flag means that PauseWind is already running; it keeps a gust from
  // starting a new routine on every tick. PauseWind clears it together with isWind.
  if (!isFinishedWind) {
    StartRoutine(PauseWind());
    isFinishedWind = true;
  }
  const gloam::Vector3 p = cachedTransform()->position();
  // The push along z has two parts: kWindSpeed scaled by the frame time, and kWindStep added once
  // per tick whatever the frame time.
  navmesh->Warp({p.x, p.y, p.z + kWindSpeed * gloam::Time::deltaTime() + kWindStep});
}

// Called each tick, and does nothing more once isWall is set. The flags do not exclude one
// another: those raised are obeyed in turn, in the order Right, Left, Down, All.
void Zombie::Drop() {
  if (isWall) return;

  if (Right) {
    CorrectionPlayer();
    SetDeathParticlesActive(true);
    FlyRight();
    isStart = true;
  }
  if (Left) {
    CorrectionPlayer();
    SetDeathParticlesActive(true);
    FlyLeft();
    isStart = true;
  }
  if (Down) {
    CorrectionPlayer();
    SetDeathParticlesActive(true);
    CollisionWall();
    isStart = true;
  }
  if (All) {
    CorrectionPlayer();
    SetDeathParticlesActive(true);
    // The side is drawn once per life and kept, since a new draw each tick would make the body
    // waver. The result is 0 for right or 1 for left.
    if (drop) {
      side = gloam::Random::Range(0, 2);
      drop = false;
    }
    if (side == 1)
      FlyLeft();
    else
      FlyRight();
    isStart = true;
  }
}

void Zombie::FlyRight() {
  if (cachedTransform()->position().x < rightBorder)
    Move(false);
  else
    CollisionWall();
}

void Zombie::FlyLeft() {
  if (cachedTransform()->position().x > leftBorder)
    Move(true);
  else
    CollisionWall();
}

// The sign belongs to the zombie's own axes: left is +x here, yet FlyLeft waits for position x to
// fall to leftBorder. That fits a body turned half round, whose own +x points towards lower x.
// Outside Forest the body also rises as it flies.
void Zombie::Move(bool isLeft) {
  const float dt = gloam::Time::deltaTime();
  const float x = (isLeft ? 1.0f : -1.0f) * static_cast<float>(speed) * dt;
  if (LevelManager::currentLevel == Level::Forest)
    cachedTransform()->Translate({x, 0, 0}, gloam::Space::Self);
  else
    cachedTransform()->Translate({x, kRiseSpeed * dt, 0}, gloam::Space::Self);
}

// An enabled agent would go on steering the body against Translate, so it is switched off before
// each move. Drop calls this on every tick that obeys an order, so it must be harmless to repeat.
void Zombie::CorrectionPlayer() {
  navmesh->SetEnabled(false);
  attackScript->SetEnabled(false);
}

void Zombie::CollisionWall() {
  // Makes Drop return early from the next tick, which leaves the body where it is. Death does not
  // wait for this: DestroyZombie counts from the first obeyed order.
  isWall = true;
  gloam::Animator* anim = cachedAnimator();
  anim->ResetTrigger(ZombieTriggers::Attack);
  anim->ResetTrigger(ZombieTriggers::Run);
  anim->ResetTrigger(ZombieTriggers::Dance);
  anim->SetTrigger(ZombieTriggers::Hit);
}

// --- hub handlers --------------------------------------------------------------

void Zombie::Dance() {
  gloam::Animator* anim = cachedAnimator();
  anim->ResetTrigger(ZombieTriggers::Attack);
  anim->ResetTrigger(ZombieTriggers::Run);
  anim->ResetTrigger(ZombieTriggers::Hit);
  anim->SetTrigger(ZombieTriggers::Dance);
  // In this class only OnEnable switches the agent back on, so a dancer walks again in its next
  // life.
  navmesh->SetEnabled(false);
}

// Only marks the gust; Update does the pushing and starts the timer that ends it.
void Zombie::Wind() { isWind = true; }

gloam::Routine Zombie::PauseWind() {
  co_await gloam::WaitForSeconds{kWindTime};
  isFinishedWind = false;
  isWind = false;
  // The time scale is global, so this restores normal speed for the whole game and not just for
  // this zombie.
  gloam::Time::setTimeScale(1);

  // Puts the agent where the push has left the body, before a path is asked for from there.
  navmesh->Warp(cachedTransform()->position());
  // A knocked or dancing zombie has its agent off and must not be given a path.
  if (navmesh->enabled() && target) navmesh->SetDestination(target->position());
  // At the border the Hit animation was triggered and must not be replaced by Run.
  if (isWall) co_return;

  gloam::Animator* anim = cachedAnimator();
  anim->ResetTrigger(ZombieTriggers::Attack);
  anim->ResetTrigger(ZombieTriggers::Hit);
  anim->ResetTrigger(ZombieTriggers::Dance);
  anim->SetTrigger(ZombieTriggers::Run);
}

// Parked clones get this too; the pool leaves an already parked clone as it is.
void Zombie::BlockAll() { gloam::ObjectPool::RecycleObject(&gameObject()); }

void Zombie::DestroyAfterSkill() { GiveOrder(facts::Order::All, facts::Source::Hands); }

void Zombie::DestroyAfterSpears() { GiveOrder(facts::Order::Down, facts::Source::Spears); }

void Zombie::DestroyAfterButton() {
  // Parked clones are subscribed as well; this test passes them over.
  if (gameObject().activeInHierarchy()) gloam::ObjectPool::RecycleObject(&gameObject());
}

gloam::Routine Zombie::DestroyZombie() {
  co_await gloam::WaitForSeconds{kParticlesTime};
  SetDeathParticlesActive(false);
  co_await gloam::WaitForSeconds{kKillDelay};
  EventManager::KillZombie();
  // Told before recycling, while the position and knock still belong to this life.
  TellKill();
  gloam::ObjectPool::RecycleObject(&gameObject());
}

// --- facts -----------------------------------------------------------------------

void Zombie::GiveOrder(facts::Order order, facts::Source source) {
  switch (order) {
    case facts::Order::Left: Left = true; break;
    case facts::Order::Right: Right = true; break;
    case facts::Order::Down: Down = true; break;
    case facts::Order::All: All = true; break;
  }
  // Later orders still raise their flags, but only the first is recorded: a gaze order Left
  // followed by spears Down is told as Left by Gaze, although Drop obeys both.
  if (orderGiven) return;
  orderGiven = true;
  knock.order = order;
  knock.source = source;
}

// Once per life, on the tick that carried out the first order.
void Zombie::TellKnock() {
  // Without a recorded order the choice follows the sequence of tests in Drop: Right and Down
  // raised together are told as Right.
  if (!orderGiven) {
    // A flag written directly: the first one the knock-back step obeys.
    knock.order = Right ? facts::Order::Right : Left ? facts::Order::Left : Down ? facts::Order::Down : facts::Order::All;
    knock.source = facts::Source::Other;
  }
  // Filled in even when nobody listens, because TellKill sends the same knock later and a listener
  // may have joined by then.
  knock.time = gloam::Time::timeAsDouble();
  knock.position = cachedTransform()->position();
  if (facts::internal::Listening())
    facts::internal::Raise(facts::Knocked{&gameObject(), facts::KindOf(gameObject()), knock});
}

void Zombie::TellKill() {
  if (!facts::internal::Listening()) return;
  facts::internal::Raise(
      facts::Killed{&gameObject(), facts::KindOf(gameObject()), cachedTransform()->position(), knock});
}

// --- helpers -------------------------------------------------------------------

void Zombie::SetDeathParticlesActive(bool active) {
  if (deathParticles) deathParticles->SetActive(active);
}

void Zombie::HideShadow() {
  shadow = gameObject().FindChild("Shadow");
  if (shadow)
    shadow->SetActive(false);
  else
    Warn("no child \"Shadow\" to hide");
}

// Takes a pointer to member instead of a texture, so the hub is read only after the null test
// here; Start can call it without knowing whether the hub was found.
void Zombie::TintDeathParticles(gloam::Texture* other::EventManager::*texture) {
  if (!deathParticles || !eventManager) return;
  if (auto* renderer = deathParticles->GetComponent<gloam::Renderer>())
    renderer->material().mainTexture = eventManager->*texture;
}

void Zombie::Warn(const std::string& what) const {
  gloam::Log::Warning(typeName() + " on '" + gameObject().path() + "': " + what);
}

}  // namespace AI
