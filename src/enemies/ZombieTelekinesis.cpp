#include <gloamrest/enemies/ZombieTelekinesis.h>

#include <string>

#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"

namespace AI::ZombieTelekinesis {

using other::Callback;
using other::EventManager;

gloam::Animator* ZombieTelekinesis::cachedAnimator() {
  if (!animator) animator = GetComponent<gloam::Animator>();
  return animator;
}

gloam::Transform* ZombieTelekinesis::cachedTransform() {
  if (!_transform) _transform = &transform();
  return _transform;
}

void ZombieTelekinesis::Start() {
  animator = GetComponent<gloam::Animator>();
  EventManager::KillZombieTelekinesisEvent.Subscribe(Callback::Bind(this, &ZombieTelekinesis::StartDestroyZombie));
  EventManager::AgainEvent.Subscribe(Callback::Bind(this, &ZombieTelekinesis::DisableZombie));
  EventManager::SaveMeEvent.Subscribe(Callback::Bind(this, &ZombieTelekinesis::DisableZombie));
  if (!other::LevelManager::effects) {
    for (gloam::SceneObject* p : particles)
      if (p) p->SetActive(false);
  }
}

void ZombieTelekinesis::OnDestroy() {
  EventManager::KillZombieTelekinesisEvent.Unsubscribe(Callback::Bind(this, &ZombieTelekinesis::StartDestroyZombie));
  EventManager::AgainEvent.Unsubscribe(Callback::Bind(this, &ZombieTelekinesis::DisableZombie));
  EventManager::SaveMeEvent.Unsubscribe(Callback::Bind(this, &ZombieTelekinesis::DisableZombie));
}

void ZombieTelekinesis::OnEnable() { StartRoutine(Grab()); }

void ZombieTelekinesis::Update() { Attack(); }

void ZombieTelekinesis::Attack() {
  namespace facts = gloamrest::facts;
  if (!(PlayerController::Hp > 0)) {
    EventManager::Death();  // guarded by the hub: the player dies once
    return;
  }
  const float before = PlayerController::Hp;
  PlayerController::RemoveHp(kDrainPerSecond * gloam::Time::deltaTime());
  if (!(PlayerController::Hp > 0)) facts::internal::NoteFatalBlow(&gameObject(), facts::Kind::Telekinetic);
  if (facts::internal::Listening())
    facts::internal::Raise(facts::HitTaken{&gameObject(), facts::Kind::Telekinetic, before, PlayerController::Hp});
}

gloam::Routine ZombieTelekinesis::Grab() {
  // The first activation enables before the first step has taken the
  // controller, so go through the caching getter.
  if (gloam::Animator* anim = cachedAnimator()) anim->ResetTrigger("Die");
  co_await gloam::WaitForSeconds{kGrabDelay};
  if (gloam::Animator* anim = cachedAnimator()) anim->SetTrigger("Grab");
}

void ZombieTelekinesis::DisableZombie() {
  EventManager::isAllBlock = false;
  gameObject().SetActive(false);
}

void ZombieTelekinesis::StartDestroyZombie() {
  // An inactive object runs no routine; there is nothing left to kill.
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(DestroyZombie());
}

gloam::Routine ZombieTelekinesis::DestroyZombie() {
  if (gloam::Animator* anim = cachedAnimator()) {
    anim->ResetTrigger("Grab");
    anim->SetTrigger("Die");
  }
  co_await gloam::WaitForSeconds{kDeathTime};
  gameObject().SetActive(false);
  // The drain goes on while it dies. If it emptied the health meanwhile, the
  // death flow is under way: a revive here would leave a living player under
  // the end-of-life screen, so the again or save-me restores instead.
  if (!PlayerController::isDead) PlayerController::Restore();
}

void ZombieTelekinesis::Reflect(gloam::TypeBuilder<ZombieTelekinesis>& t) {
  t.Field("particles", &ZombieTelekinesis::particles).Check([](const ZombieTelekinesis& z) -> std::string {
    if (!z.gameObject().GetComponent<gloam::Animator>())
      return "the telekinetic zombie's object must carry an Animator (triggers \"Grab\" and \"Die\")";
    return {};
  });
}

}  // namespace AI::ZombieTelekinesis

GLOAM_REGISTER_COMPONENT(AI::ZombieTelekinesis::ZombieTelekinesis, "AI::ZombieTelekinesis::ZombieTelekinesis");
