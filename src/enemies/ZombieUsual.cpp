/*
 * Holds the shared zombie update back while the hub's block is set, and turns a gaze entering the
 * zombie into a random left or right order.
 */
#include <gloamrest/enemies/ZombieUsual.h>

#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace AI {

void ZombieUsual::Update() {
  if (other::EventManager::isAllBlock) return;
  Zombie::Update();
}

void ZombieUsual::OnGazeEnter() {
  // A negative draw orders left; zero or more orders right.
  if (gloam::Random::Range(-2, 2) < 0)
    GiveOrder(gloamrest::facts::Order::Left, gloamrest::facts::Source::Gaze);
  else
    GiveOrder(gloamrest::facts::Order::Right, gloamrest::facts::Source::Gaze);
}

void ZombieUsual::OnGazeExit() {}

void ZombieUsual::OnGazeTrigger() {}

void ZombieUsual::Reflect(gloam::TypeBuilder<ZombieUsual>& t) {
  ReflectZombie(t);
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::ZombieUsual, "AI::ZombieUsual");
