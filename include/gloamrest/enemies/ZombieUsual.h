#pragma once

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI {

/// The plain zombie (template "ZombieUsual", tag "Zombie"): the base behaviour, frozen while the
/// hub is blocked (EventManager::isAllBlock). A gaze that enters it knocks it left or right, drawn
/// evenly.
class ZombieUsual : public Zombie {
public:
  /// Orders a knock-back to the left or the right, drawn.
  void OnGazeEnter() override;
  /// Does nothing.
  void OnGazeExit() override;
  /// Does nothing.
  void OnGazeTrigger() override;

  /// Scene data: the knock orders; the parts check of Zombie::CheckParts.
  static void Reflect(gloam::TypeBuilder<ZombieUsual>& t);

protected:
  void Update() override;
};

}  // namespace AI
