#pragma once

#include <cstdint>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/world/Collider.h>

namespace AI {

// A zombie that jumps into the arena across the line of a side wall: it
// rises, falls on the arena side, and only once landed walks, can be picked
// and obeys the skills.
class ZombieJump : public Zombie {
public:
  enum class Side : std::int32_t { left = 0, right = 1 };

  // Rise and fall, in world units per second of game time.
  static constexpr float kRiseSpeedX = 15.0f;
  static constexpr float kRiseSpeedY = 5.0f;
  static constexpr float kFallSpeedX = 2.0f;
  static constexpr float kFallSpeedY = 15.0f;
  static constexpr float kRiseHeight = 3.5f;
  static constexpr float kLeftWallLine = 14.5f;
  static constexpr float kRightWallLine = 35.0f;
  static constexpr float kGroundHeight = 0.1f;

private:
  gloam::Vector3 position{};
  gloam::CapsuleCollider* col = nullptr;
  bool isAir = false;
  bool isGround = false;
  bool isFalled = false;

public:
  // The wall it jumps from; any value other than left behaves as right.
  Side currentSide = Side::left;

  void OnGazeEnter() override;
  void OnGazeExit() override;
  void OnGazeTrigger() override;

  static void Reflect(gloam::TypeBuilder<ZombieJump>& t);

protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void CorrectionPlayer() override;
  void DestroyAfterSkill() override;
  void DestroyAfterSpears() override;

private:
  void Jump();
};

}  // namespace AI
