/*
 * Hurts the player while the zombie is within kReach of the "Hands" object: a boss empties the
 * health bar in one blow, others drain it frame by frame. Update tests the distance, triggers the
 * animation and calls Attack unless a hub event has set isBlock. Attack works on the shared
 * PlayerController::Hp, has TellBlow report the change and, for ordinary zombies, starts a delayed
 * Hit.
 */
#include <gloamrest/enemies/ZombieAttack.h>
#include <gloamrest/enemies/ZombieTriggers.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"

namespace AI {

using other::Callback;
using other::EventManager;

void ZombieAttack::Start() {
  // Both pairs of events share the one isBlock flag, so either "off" event also lifts a block set
  // by the other pair.
  EventManager::BlockEvent.Subscribe(Callback::Bind(this, &ZombieAttack::Block));
  EventManager::BlockOffEvent.Subscribe(Callback::Bind(this, &ZombieAttack::BlockOff));
  EventManager::StartZombieTelekinesisEvent.Subscribe(Callback::Bind(this, &ZombieAttack::Block));
  EventManager::KillZombieTelekinesisEvent.Subscribe(Callback::Bind(this, &ZombieAttack::BlockOff));

  anim = GetComponent<gloam::Animator>();
  // Without "Hands" there is nobody to reach: the attack stays idle.
  gloam::SceneObject* hands = gameObject().engine().Find("Hands");
  target = hands ? &hands->transform() : nullptr;
  if (!target)
    gloam::Log::Warning(typeName() + " on '" + gameObject().path() + "': no object \"Hands\" in the scene; it will not attack");
  audioZombie = GetComponent<gloam::AudioSource>();
}

void ZombieAttack::OnDestroy() {
  EventManager::BlockEvent.Unsubscribe(Callback::Bind(this, &ZombieAttack::Block));
  EventManager::BlockOffEvent.Unsubscribe(Callback::Bind(this, &ZombieAttack::BlockOff));
  EventManager::StartZombieTelekinesisEvent.Unsubscribe(Callback::Bind(this, &ZombieAttack::Block));
  EventManager::KillZombieTelekinesisEvent.Unsubscribe(Callback::Bind(this, &ZombieAttack::BlockOff));
}

void ZombieAttack::Update() {
  if (!target) return;
  if (gloam::Vector3::Distance(target->position(), transform().position()) > kReach) return;

  if (anim) {
    anim->ResetTrigger(ZombieTriggers::Hit);
    anim->ResetTrigger(ZombieTriggers::Run);
    anim->ResetTrigger(ZombieTriggers::Dance);
    anim->SetTrigger(ZombieTriggers::Attack);
  }
  // A block stops only the damage: the attack animation is still triggered and the sound still
  // goes off.
  if (!isBlock) Attack();
  // Nothing turns it back on: a clone that once came within reach stays silent.
  if (audioZombie) audioZombie->SetEnabled(false);
}

void ZombieAttack::Attack() {
  namespace facts = gloamrest::facts;
  // The blow that empties the bar does not raise the death itself. That happens on the next
  // attack, by this or another zombie, which finds nothing left. Writing the test as a negation
  // makes a NaN count as empty too.
  if (!(PlayerController::Hp > 0)) {
    EventManager::Death();
    return;
  }
  const float before = PlayerController::Hp;
  const bool boss = gameObject().CompareTag("ZombieBoss");
  if (boss)
    PlayerController::Hp = 0;
  else
    PlayerController::RemoveHp(kDrainPerSecond * gloam::Time::deltaTime());
  // The blow that empties the bar decides the life, whoever's tick raises the death after it.
  if (!(PlayerController::Hp > 0) || facts::internal::Listening()) TellBlow(boss, before);
  // Started on each draining tick, so several pauses can be pending at once, each ending in its
  // own Hit.
  if (!boss) StartRoutine(HitPause());
}

void ZombieAttack::TellBlow(bool boss, float before) {
  namespace facts = gloamrest::facts;
  // The tag decides the blow (a boss's takes everything), so it decides the kind told too.
  const facts::Kind kind = boss ? facts::Kind::Boss : facts::KindOf(gameObject());
  // Noted whether or not anyone listens, unlike the HitTaken fact below.
  if (!(PlayerController::Hp > 0)) facts::internal::NoteFatalBlow(&gameObject(), kind);
  if (facts::internal::Listening())
    facts::internal::Raise(facts::HitTaken{&gameObject(), kind, before, PlayerController::Hp});
}

void ZombieAttack::Block() { isBlock = true; }

void ZombieAttack::BlockOff() { isBlock = false; }

gloam::Routine ZombieAttack::HitPause() {
  co_await gloam::WaitForSeconds{kHitDelay};
  EventManager::Hit();
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::ZombieAttack, "AI::ZombieAttack");
