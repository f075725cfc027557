#include "enemies/ZombieUsual.h"

#include "match/EventManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/scenedata/Registration.h"

namespace AI {

void ZombieUsual::Update() {
  if (other::EventManager::isAllBlock) return;
  Zombie::Update();
}

void ZombieUsual::OnGazeEnter() {
  if (gloam::Random::Range(-2, 2) < 0)
    Left = true;
  else
    Right = true;
}

void ZombieUsual::OnGazeExit() {}

void ZombieUsual::OnGazeTrigger() {}

void ZombieUsual::Reflect(gloam::TypeBuilder<ZombieUsual>& t) {
  ReflectZombie(t);
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::ZombieUsual, "AI::ZombieUsual");
