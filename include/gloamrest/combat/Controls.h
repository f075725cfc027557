#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/world/Collider.h>
#include <gloamrest/engine/world/Physics.h>

namespace AI {
class Zombie;
}

namespace other {

/// Turns presses and releases into attacks on what lies under the finger: swipes knock plain and
/// jumping zombies aside, counted taps fell bosses and free the player from the telekinetic zombie,
/// a tap on a pickup heals. On "Controls" in the game scenes.
/// A press (mouse button 0 or a touch) casts a ray from the main camera through the press point;
/// the release picks the first shape on it and acts by the picked object's tag ("Zombie",
/// "ZombieJump", "ZombieJumpRight", "ZombieBoss", "Hp", "ZombieTelekinesis"). A tagged object
/// without its component is ignored. Swipes and felled bosses raise UseEnergyEvent.
class Controls : public gloam::Component {
public:
  /// Seconds of game time the tap count stays on the label after the last boss tap.
  static constexpr float kLabelTimeout = 2.0f;
  /// Tap points that fell a boss.
  static constexpr std::int32_t kBossFalls = 16;
  /// Tap points per boss tap with the Red energy.
  static constexpr std::int32_t kRedTap = 5;
  /// Tap points per boss tap with the Black energy.
  static constexpr std::int32_t kBlackTap = 3;
  /// Tap points per boss tap with Blue (or no) energy.
  static constexpr std::int32_t kPlainTap = 1;
  /// The tap that frees the player is the first one past this count (the 21st).
  static constexpr std::int32_t kTelekinesisTaps = 20;

  /// The player's hands: triggers "Right", "Left" and "Down" (scene data; required).
  gloam::Animator* anim = nullptr;
  /// Shows the tap count ("Hit5" on a boss, "Hit 3" on the telekinetic zombie) (scene data;
  /// required).
  gloam::ui::Text* hitLabel = nullptr;
  /// Played on each counted tap (scene data; required).
  gloam::ClipPlayer* hitAnimation = nullptr;
  /// Tap points gathered on bosses since the last boss fell (any boss counts).
  std::int32_t countTouch = 0;
  /// Taps on the telekinetic zombie while it holds the player; 0 again once it is freed.
  std::int32_t countHitZombieTelekinesis = 0;

  /// Scene data: anim, hitLabel and hitAnimation; a load fails (SceneLoadError) naming each one missing.
  static void Reflect(gloam::TypeBuilder<Controls>& t);

protected:
  void Start() override;
  void Update() override;

private:
  void Press(gloam::Vector3 screenPoint);
  void Release(float endX);
  void Dispatch(gloam::SceneObject& picked, float endX);
  void Swipe(AI::Zombie& zombie, float endX);
  void BossTap(AI::Zombie& boss);
  void HealTap(gloam::SceneObject& pickup);
  void TelekinesisTap(gloam::SceneObject& zombie);
  void ShowCount(const char* prefix, std::int32_t count);

  float startTouch = 0;
  float endTouch = 0;
  // Made at the press, cast at the release; an empty direction aims at nothing.
  gloam::Ray ray{};
  gloam::RaycastHit hit{};
  float timeHit = 0;
  // Boss taps since the last boss fell, for the tap facts (countTouch counts points).
  std::int32_t bossTaps = 0;
};

}  // namespace other
