#pragma once

#include <cstdint>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/world/Collider.h>

namespace AI {

/// A zombie that jumps into the arena across the line of a side wall (templates "ZombieJumpLeft",
/// tag "ZombieJump", and "ZombieJumpRight", tag "ZombieJumpRight"): it rises, falls on the arena
/// side, and only once landed walks, can be picked and obeys the skills. Frozen while the hub is
/// blocked.
class ZombieJump : public Zombie {
public:
  /// The wall a jumping zombie comes from: 0 left, 1 right.
  enum class Side : std::int32_t { left = 0, right = 1 };

  /// Rise and fall, in world units per second of game time.
  static constexpr float kRiseSpeedX = 15.0f;  ///< rise, sideways
  static constexpr float kRiseSpeedY = 5.0f;  ///< rise, upwards
  static constexpr float kFallSpeedX = 2.0f;  ///< fall, sideways
  static constexpr float kFallSpeedY = 15.0f;  ///< fall, downwards
  /// It rises until it is past its wall's line and at least this high (world units).
  static constexpr float kRiseHeight = 3.5f;
  /// The x of the left wall's line, in world units.
  static constexpr float kLeftWallLine = 14.5f;
  /// The x of the right wall's line, in world units.
  static constexpr float kRightWallLine = 35.0f;
  /// At or below this height (world units) it has landed.
  static constexpr float kGroundHeight = 0.1f;

private:
  gloam::Vector3 position{};
  gloam::CapsuleCollider* col = nullptr;
  bool isAir = false;
  bool isGround = false;
  bool isFalled = false;

public:
  /// The wall it jumps from (scene data "currentSide", 0 left, 1 right); any value other than left
  /// behaves as right.
  Side currentSide = Side::left;

  /// Orders a knock-back to the left or the right, drawn (it takes effect once landed).
  void OnGazeEnter() override;
  /// Does nothing.
  void OnGazeExit() override;
  /// Does nothing.
  void OnGazeTrigger() override;

  /// Scene data: the knock orders and currentSide; a load fails (SceneLoadError) without a
  /// CapsuleCollider beside it or the parts of Zombie::CheckParts.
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
