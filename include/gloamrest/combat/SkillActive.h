#pragma once

#include <string>
#include <vector>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/PointerEvents.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

// The skill button: a short tap fires the current stock skill (hand, shield,
// spears), a long press opens the three choices to pick another; beside it the
// free wind, which recharges over about ten seconds.
class SkillActive : public gloam::Component, public gloam::ui::PointerHandler {
public:
  static constexpr float kChoiceDelay = 0.2f;
  static constexpr float kTapLength = 0.25f;
  static constexpr float kHandTime = 1.5f;
  static constexpr float kShieldOpen = 4.0f;
  static constexpr float kShieldClose = 1.5f;
  // The 32-bit float just below 0.1: an empty bar fills in about ten seconds.
  static constexpr float kWindRate = 0.099999994f;

  static constexpr const char* kSkillHand = "SkillHand";
  static constexpr const char* kSkillShield = "SkillShield";
  static constexpr const char* kSkillSpears = "SkillSpears";

private:
  Safe::SafeInt countHands;
  Safe::SafeInt countShields;
  Safe::SafeInt countSpears;

public:
  gloam::ui::Text* textCount = nullptr;
  gloam::ui::Image* currentImage = nullptr;
  // Index 0 hand, 1 shield, 2 spears.
  std::vector<gloam::Sprite*> skillsImage;

private:
  std::string currentSkill;

public:
  gloam::ClipPlayer* spearsAnim = nullptr;
  gloam::SceneObject* ShieldPanel = nullptr;
  // Boolean parameter "shieldturn".
  gloam::Animator* ShieldAnim = nullptr;
  // Trigger "All".
  gloam::Animator* hands = nullptr;
  // Its fill (0 to 1) is the wind's charge.
  gloam::ui::Image* wildReload = nullptr;

  bool isReadyWind() const { return readyWind; }
  void SetIsReadyWind(bool value) { readyWind = value; }

  gloam::SceneObject* bHand = nullptr;
  gloam::SceneObject* bShield = nullptr;
  gloam::SceneObject* bSpears = nullptr;

  void OnPointerDown(const gloam::ui::PointerEventData& event) override;
  void OnPointerUp(const gloam::ui::PointerEventData& event) override;

  void ButtonHand();
  void ButtonShield();
  void ButtonSpears();
  void ButtonWind();
  void WindReset();
  void SaveAllSkills();

  static void Reflect(gloam::TypeBuilder<SkillActive>& t);

protected:
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

private:
  gloam::Routine Check();
  gloam::Routine PauseHand();
  gloam::Routine PauseBlock();
  void ShowChoices(bool shown);
  void Select(const std::string& name);
  static void Show(gloam::ui::Text& label, const Safe::SafeInt& stock);
  // Empty at 0, and below it: a stock read back negative must not fire forever.
  static bool Empty(const Safe::SafeInt& stock) { return stock.GetValue() <= 0; }

  bool readyWind = false;
  float first = 0;
  float second = 0;
  bool isFast = false;
  bool isActivatedSpears = false;
  bool isActivatedHand = false;
  bool isActivatedShield = false;
  gloam::RoutineId checkRoutine = 0;  // the long-press check of the latest press
};

}  // namespace GUIScripts
