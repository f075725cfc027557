#pragma once

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI {

/// The boss (template "ZombieBoss", tag "ZombieBoss"): never flung, only felled on the spot (by
/// taps, the hand and spears skills or a long enough gaze); a shorter death that pays coins one
/// time in three (GiveCoinsEvent). Its attack empties the health at once. Frozen while the hub is
/// blocked.
class ZombieBoss : public Zombie {
public:
  /// Gaze units gained per second of game time under the gaze.
  static constexpr float kGazeRate = 2.5f;
  /// Past this many gaze units (0.8 seconds of gaze, adding up over one life) the boss is felled.
  static constexpr float kGazeThreshold = 2.0f;
  /// Seconds of game time between the particles going out and the pay and kill.
  static constexpr float kCoinsDelay = 0.5f;

private:
  float time = 0;
  bool isGaze = false;

public:
  /// The gaze starts counting.
  void OnGazeEnter() override;
  /// The gaze stops counting; what it gathered stays for this life.
  void OnGazeExit() override;
  /// Does nothing.
  void OnGazeTrigger() override;

  /// Scene data: the knock orders; the parts check of Zombie::CheckParts.
  static void Reflect(gloam::TypeBuilder<ZombieBoss>& t);

protected:
  void OnEnable() override;
  void Update() override;
  void DestroyAfterSkill() override;
  gloam::Routine DestroyZombie() override;

private:
  void GiveCoins();
};

}  // namespace AI
