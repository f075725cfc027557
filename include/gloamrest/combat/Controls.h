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

// Turns presses and releases into attacks on what lies under the finger:
// swipes knock plain and jumping zombies aside, counted taps fell bosses and
// free the player from the telekinetic zombie, a tap on a pickup heals.
class Controls : public gloam::Component {
public:
  static constexpr float kLabelTimeout = 2.0f;
  static constexpr std::int32_t kBossFalls = 16;
  static constexpr std::int32_t kRedTap = 5;
  static constexpr std::int32_t kBlackTap = 3;
  static constexpr std::int32_t kPlainTap = 1;
  // The tap that frees the player is the first one past this count.
  static constexpr std::int32_t kTelekinesisTaps = 20;

  // The player's hands: triggers "Right", "Left" and "Down".
  gloam::Animator* anim = nullptr;
  gloam::ui::Text* hitLabel = nullptr;
  gloam::ClipPlayer* hitAnimation = nullptr;
  std::int32_t countTouch = 0;
  std::int32_t countHitZombieTelekinesis = 0;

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
  void TelekinesisTap();
  void ShowCount(const char* prefix, std::int32_t count);

  float startTouch = 0;
  float endTouch = 0;
  // Made at the press, cast at the release; an empty direction aims at nothing.
  gloam::Ray ray{};
  gloam::RaycastHit hit{};
  float timeHit = 0;
};

}  // namespace other
