/*
 * Extends the common zombie with death by gaze and a chance of coins. Gaze callbacks switch
 * isGaze, Update adds up the time, and passing the threshold gives a Down order that the base
 * class then carries out. While isAllBlock is set the whole tick is skipped, so neither knock-back
 * nor gaze advances.
 */
#include <gloamrest/enemies/ZombieBoss.h>

#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace AI {

using other::EventManager;

void ZombieBoss::OnEnable() {
  Zombie::OnEnable();
  time = 0;
  isGaze = false;
}

void ZombieBoss::Update() {
  if (EventManager::isAllBlock) return;
  Zombie::Update();
  // Takes kGazeThreshold / kGazeRate seconds of gaze in total to pass the threshold.
  if (isGaze) time += kGazeRate * gloam::Time::deltaTime();
  // Gazes within one life add up: leaving the boss does not clear the count.
  if (time > kGazeThreshold) {
    time = 0;
    GiveOrder(gloamrest::facts::Order::Down, gloamrest::facts::Source::Gaze);
    // The gaze must enter again before a new count begins.
    isGaze = false;
  }
}

void ZombieBoss::DestroyAfterSkill() { GiveOrder(gloamrest::facts::Order::Down, gloamrest::facts::Source::Hands); }

gloam::Routine ZombieBoss::DestroyZombie() {
  co_await gloam::WaitForSeconds{kParticlesTime};
  SetDeathParticlesActive(false);
  co_await gloam::WaitForSeconds{kCoinsDelay};
  GiveCoins();
  EventManager::KillZombie();
  TellKill();
  gloam::ObjectPool::RecycleObject(&gameObject());
}

void ZombieBoss::GiveCoins() {
  // The draw is 0, 1 or 2, so about one kill in three gives coins.
  if (gloam::Random::Range(0, 3) == 0) EventManager::GiveCoins();
}

void ZombieBoss::OnGazeEnter() { isGaze = true; }

void ZombieBoss::OnGazeExit() { isGaze = false; }

void ZombieBoss::OnGazeTrigger() {}

void ZombieBoss::Reflect(gloam::TypeBuilder<ZombieBoss>& t) {
  ReflectZombie(t);
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::ZombieBoss, "AI::ZombieBoss");
