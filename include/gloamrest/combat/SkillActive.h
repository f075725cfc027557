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

/// The skill button (on "Canvas/SkillButton" in the game scenes): a press and release fires the
/// current stock skill (hand, shield, spears); a press held 0.2 seconds opens the three choices,
/// and a release over one selects it instead of firing. Beside it the free wind, which recharges
/// over about ten seconds. A pointer handler, not a button: a host presses and releases the mouse
/// on its rectangle.
/// The stocks are read from the secure store ("hands", "shields", "spears") at its first step and
/// written back only by SaveAllSkills, which runs when the application pauses or quits.
class SkillActive : public gloam::Component, public gloam::ui::PointerHandler {
public:
  /// Seconds of game time a press is held before the choices open.
  static constexpr float kChoiceDelay = 0.2f;
  /// A press released within this many seconds counts as a short tap.
  static constexpr float kTapLength = 0.25f;
  /// Seconds of game time before the hand skill can fire again.
  static constexpr float kHandTime = 1.5f;
  /// Seconds of game time the shield stays fully up.
  static constexpr float kShieldOpen = 4.0f;
  /// Seconds of game time the shield takes to close; BlockOffEvent comes at its end.
  static constexpr float kShieldClose = 1.5f;
  /// The wind bar's fill per second of game time: the 32-bit float just below 0.1, so an empty bar
  /// fills in about ten seconds.
  static constexpr float kWindRate = 0.099999994f;

  /// The names of the choice objects; a release over an object of one of these names selects that
  /// skill.
  static constexpr const char* kSkillHand = "SkillHand";  ///< the hand choice
  static constexpr const char* kSkillShield = "SkillShield";  ///< the shield choice
  static constexpr const char* kSkillSpears = "SkillSpears";  ///< the spears choice

private:
  Safe::SafeInt countHands;
  Safe::SafeInt countShields;
  Safe::SafeInt countSpears;

public:
  /// Shows the current skill's stock (scene data; required).
  gloam::ui::Text* textCount = nullptr;
  /// Shows the current skill's sprite (scene data; required).
  gloam::ui::Image* currentImage = nullptr;
  /// The three skills' sprites, index 0 hand, 1 shield, 2 spears (scene data; exactly three).
  std::vector<gloam::Sprite*> skillsImage;

private:
  std::string currentSkill;

public:
  /// Played when the spears fire (scene data; required).
  gloam::ClipPlayer* spearsAnim = nullptr;
  /// Shown while the shield is up (scene data; required).
  gloam::SceneObject* ShieldPanel = nullptr;
  /// The shield's controller: boolean parameter "shieldturn" (scene data; required).
  gloam::Animator* ShieldAnim = nullptr;
  /// The player's hands: trigger "All" when the hand skill fires (scene data; required).
  gloam::Animator* hands = nullptr;
  /// The wind bar: its fill (0 to 1) is the wind's charge (scene data; required).
  gloam::ui::Image* wildReload = nullptr;

  /// True once the wind bar is full, until the wind is used or reset.
  bool isReadyWind() const { return readyWind; }
  /// Sets the ready flag; the next frame sets it again while the bar is full.
  void SetIsReadyWind(bool value) { readyWind = value; }

  /// The three choice objects, shown while the choices are open (scene data; required).
  gloam::SceneObject* bHand = nullptr;  ///< the hand choice
  gloam::SceneObject* bShield = nullptr;  ///< the shield choice
  gloam::SceneObject* bSpears = nullptr;  ///< the spears choice

  /// Starts a press: the choices open if it is still held 0.2 seconds later.
  void OnPointerDown(const gloam::ui::PointerEventData& event) override;
  /// Ends a press: the choices close; over a choice it selects that skill, anywhere else it fires
  /// the current one.
  void OnPointerUp(const gloam::ui::PointerEventData& event) override;

  /// Fires the hand skill if the stock holds one and the last one is 1.5 seconds past: one fewer,
  /// the hands' "All" trigger and DestroyZombieEvent.
  void ButtonHand();
  /// Raises the shield if the stock holds one and none is up: one fewer, BlockEvent, and
  /// BlockOffEvent 5.5 seconds later.
  void ButtonShield();
  /// Fires the spears if the stock holds one: one fewer, the spears clip and SpearsEvent.
  void ButtonSpears();
  /// Uses the wind when the bar is full: WindEvent and an empty bar; else nothing.
  void ButtonWind();
  /// Empties the wind bar.
  void WindReset();
  /// Writes the three stocks to the secure store in one preference save.
  void SaveAllSkills();

  /// Scene data: the fields above and the bindable Button*, WindReset and SaveAllSkills; a load
  /// fails (SceneLoadError) naming every missing field.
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
