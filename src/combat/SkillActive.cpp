/*
 * Turns presses on one skill button into the use of hands, shield or spears, and refills the wind
 * on a bar over time. Start loads the three stocks from the secure prefs. A press starts a timed
 * check that opens the choices, and the release either picks another skill or uses the current
 * one. A use takes one from the stock, redraws the count, tells EventManager and reports the fact.
 * The stocks live in memory between loads, so SaveAllSkills has to run for a spent skill to be
 * remembered.
 */
#include <gloamrest/combat/SkillActive.h>

#include <algorithm>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include "match/MatchFactsRaise.h"

namespace GUIScripts {

using other::EventManager;

namespace {
// Builds and raises the fact only while Listening() is true, so the button methods can call this
// without checking first.
void TellSkill(gloamrest::facts::Skill skill) {
  if (gloamrest::facts::internal::Listening()) gloamrest::facts::internal::Raise(gloamrest::facts::SkillUsed{skill});
}
}  // namespace

void SkillActive::Start() {
  countHands = Safe::SafeInt(SecurePrefs::GetInt(keys::Hands, 0));
  countShields = Safe::SafeInt(SecurePrefs::GetInt(keys::Shields, 0));
  countSpears = Safe::SafeInt(SecurePrefs::GetInt(keys::Spears, 0));
  Show(*textCount, countHands);
  currentSkill = kSkillHand;
}

void SkillActive::Update() {
  // The exact comparison works because clamp returns precisely 1.0f once the sum passes it. The
  // frame that fills the bar still returns early, so readyWind turns true one Update later.
  if (wildReload->fillAmount != 1.0f) {
    wildReload->fillAmount = std::clamp(wildReload->fillAmount + gloam::Time::deltaTime() * kWindRate, 0.0f, 1.0f);
    return;
  }
  readyWind = true;
}

// The argument is ignored, so the stocks are written whichever way the pause changes.
void SkillActive::OnApplicationPause(bool /*paused*/) { SaveAllSkills(); }

void SkillActive::OnApplicationQuit() { SaveAllSkills(); }

// --- press and release --------------------------------------------------------

void SkillActive::OnPointerDown(const gloam::ui::PointerEventData& /*event*/) {
  isFast = false;
  first = gloam::Time::time();
  // Only the latest press may open the choices: an older check still waiting
  // would open them early in this one.
  StopRoutine(checkRoutine);
  checkRoutine = StartRoutine(Check());
}

// Wakes after kChoiceDelay and opens the choices unless the release has marked this press as a
// tap. OnPointerDown clears isFast before starting this, so the flag belongs to the latest press.
gloam::Routine SkillActive::Check() {
  co_await gloam::WaitForSeconds{kChoiceDelay};
  if (!isFast) ShowChoices(true);
}

void SkillActive::OnPointerUp(const gloam::ui::PointerEventData& event) {
  second = gloam::Time::time();
  if (second - first <= kTapLength) isFast = true;

  // Whatever the release was over, the choices close.
  ShowChoices(false);
  // Static, so the reference bound below stays valid when nothing lies under the pointer.
  static const std::string kNone;
  const std::string& name = event.objectUnderPointer ? event.objectUnderPointer->name() : kNone;
  // Releasing over one of the three choices only switches to it and costs no stock. A release
  // elsewhere falls through and uses the current skill.
  if (name == kSkillHand || name == kSkillShield || name == kSkillSpears) {
    Select(name);
    return;
  }
  if (currentSkill == kSkillShield)
    ButtonShield();
  else if (currentSkill == kSkillSpears)
    ButtonSpears();
  else
    ButtonHand();
}

void SkillActive::ShowChoices(bool shown) {
  bHand->SetActive(shown);
  bShield->SetActive(shown);
  bSpears->SetActive(shown);
}

// Changes the count, picture and current skill together, so the button shows the stock that the
// next use will draw on. Names other than shield and spears select the hands, as does the last
// branch of OnPointerUp.
void SkillActive::Select(const std::string& name) {
  if (name == kSkillShield) {
    Show(*textCount, countShields);
    currentImage->sprite = skillsImage[1];
  } else if (name == kSkillSpears) {
    Show(*textCount, countSpears);
    currentImage->sprite = skillsImage[2];
  } else {
    Show(*textCount, countHands);
    currentImage->sprite = skillsImage[0];
  }
  currentSkill = name;
}

void SkillActive::Show(gloam::ui::Text& label, const Safe::SafeInt& stock) { label.text = stock.ToString(); }

// --- the skills ----------------------------------------------------------------

void SkillActive::ButtonHand() {
  // Refuses while the stock is empty or the previous use is still running, so a second press
  // within kHandTime costs nothing. With 3 in stock, one accepted press leaves 2 and raises the
  // flag until PauseHand lowers it.
  if (Empty(countHands) || isActivatedHand) return;
  isActivatedHand = true;
  countHands = countHands - Safe::SafeInt(1);
  Show(*textCount, countHands);
  hands->SetTrigger("All");
  StartRoutine(PauseHand());
  EventManager::DestroyZombie();
  TellSkill(gloamrest::facts::Skill::Hands);
}

gloam::Routine SkillActive::PauseHand() {
  co_await gloam::WaitForSeconds{kHandTime};
  isActivatedHand = false;
}

void SkillActive::ButtonShield() {
  if (Empty(countShields) || isActivatedShield) return;
  isActivatedShield = true;
  countShields = countShields - Safe::SafeInt(1);
  Show(*textCount, countShields);
  ShieldPanel->SetActive(true);
  ShieldAnim->SetBool("shieldturn", true);
  EventManager::Block();
  TellSkill(gloamrest::facts::Skill::Shield);
  StartRoutine(PauseBlock());
}

// Closes in two steps. The turn back starts after kShieldOpen, but the block holds for
// kShieldClose more, and only then do BlockOff, the flag and the panel end together. A new shield
// is therefore refused while the old one is still closing.
gloam::Routine SkillActive::PauseBlock() {
  co_await gloam::WaitForSeconds{kShieldOpen};
  ShieldAnim->SetBool("shieldturn", false);
  co_await gloam::WaitForSeconds{kShieldClose};
  EventManager::BlockOff();
  isActivatedShield = false;
  ShieldPanel->SetActive(false);
}

void SkillActive::ButtonSpears() {
  if (Empty(countSpears) || isActivatedSpears) return;
  isActivatedSpears = true;
  countSpears = countSpears - Safe::SafeInt(1);
  Show(*textCount, countSpears);
  spearsAnim->Play();
  EventManager::Spears();
  isActivatedSpears = false;
  TellSkill(gloamrest::facts::Skill::Spears);
}

void SkillActive::ButtonWind() {
  // Wind has no stock. Its price is the full bar, which WindReset empties at once.
  if (!readyWind) return;
  EventManager::Wind();
  WindReset();
  TellSkill(gloamrest::facts::Skill::Wind);
}

// Both values must be reset together: with the bar left full, the next Update would set readyWind
// again straight away.
void SkillActive::WindReset() {
  wildReload->fillAmount = 0;
  readyWind = false;
}

void SkillActive::SaveAllSkills() {
  gloam::Prefs::Batch batch;  // the three stocks are one save
  SecurePrefs::SetInt(keys::Hands, countHands.GetValue());
  SecurePrefs::SetInt(keys::Shields, countShields.GetValue());
  SecurePrefs::SetInt(keys::Spears, countSpears.GetValue());
}

// The strings are the names under which the fields and methods are registered, so renaming a
// member in the code alone leaves its string unchanged.
void SkillActive::Reflect(gloam::TypeBuilder<SkillActive>& t) {
  t.Field("textCount", &SkillActive::textCount)
      .Field("currentImage", &SkillActive::currentImage)
      .Field("skillsImage", &SkillActive::skillsImage)
      .Field("spearsAnim", &SkillActive::spearsAnim)
      .Field("ShieldPanel", &SkillActive::ShieldPanel)
      .Field("ShieldAnim", &SkillActive::ShieldAnim)
      .Field("hands", &SkillActive::hands)
      .Field("wildReload", &SkillActive::wildReload)
      .Field("bHand", &SkillActive::bHand)
      .Field("bShield", &SkillActive::bShield)
      .Field("bSpears", &SkillActive::bSpears)
      .Method("ButtonHand", &SkillActive::ButtonHand)
      .Method("ButtonShield", &SkillActive::ButtonShield)
      .Method("ButtonSpears", &SkillActive::ButtonSpears)
      .Method("ButtonWind", &SkillActive::ButtonWind)
      .Method("WindReset", &SkillActive::WindReset)
      .Method("SaveAllSkills", &SkillActive::SaveAllSkills)
      .Check([](const SkillActive& s) -> std::string {
        // Collects the absent references into one message instead of stopping at the first. With
        // hands and bHand unset it ends in "hands (Animator), bHand".
        std::string missing;
        auto need = [&](bool present, const char* what) {
          if (!present) missing += missing.empty() ? what : std::string(", ") + what;
        };
        need(s.textCount != nullptr, "textCount (UI::Text)");
        need(s.currentImage != nullptr, "currentImage (UI::Image)");
        // The size test is needed as well as all_of, which is true for an empty list. Select reads
        // indices 0 to 2 without a check of its own.
        need(s.skillsImage.size() == 3 && std::all_of(s.skillsImage.begin(), s.skillsImage.end(),
                                                     [](const gloam::Sprite* p) { return p != nullptr; }),
             "skillsImage (three sprites: hand, shield, spears)");
        need(s.spearsAnim != nullptr, "spearsAnim (ClipPlayer)");
        need(s.ShieldPanel != nullptr, "ShieldPanel");
        need(s.ShieldAnim != nullptr, "ShieldAnim (Animator)");
        need(s.hands != nullptr, "hands (Animator)");
        need(s.wildReload != nullptr, "wildReload (UI::Image)");
        need(s.bHand != nullptr, "bHand");
        need(s.bShield != nullptr, "bShield");
        need(s.bSpears != nullptr, "bSpears");
        return missing.empty() ? std::string() : "the skill button needs: " + missing;
      });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::SkillActive, "GUIScripts::SkillActive");
