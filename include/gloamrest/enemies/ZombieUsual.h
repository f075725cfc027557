#pragma once

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI {

// The plain zombie: the base behaviour, frozen while the hub is blocked.
class ZombieUsual : public Zombie {
public:
  void OnGazeEnter() override;
  void OnGazeExit() override;
  void OnGazeTrigger() override;

  static void Reflect(gloam::TypeBuilder<ZombieUsual>& t);

protected:
  void Update() override;
};

}  // namespace AI
