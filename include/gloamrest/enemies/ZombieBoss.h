#pragma once

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace AI {

// The boss: never flung, only felled on the spot (by taps, the hands skill or
// a long enough gaze); a shorter death that pays coins one time in three.
class ZombieBoss : public Zombie {
public:
  static constexpr float kGazeRate = 2.5f;  // gaze units per second of gaze
  static constexpr float kGazeThreshold = 2.0f;
  static constexpr float kCoinsDelay = 0.5f;

private:
  float time = 0;
  bool isGaze = false;

public:
  void OnGazeEnter() override;
  void OnGazeExit() override;
  void OnGazeTrigger() override;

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
