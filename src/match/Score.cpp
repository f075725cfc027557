/*
 * Adds one point per Update up to maxValue, keeps a running kill total and pays coins at set
 * totals. Start loads the best score and kill total from Prefs; the death event pauses the points
 * and each kill event raises the total, which the next Update compares with the milestones. New
 * kills stay in memory until SaveScore writes them, while ResetScore stores just a beaten best
 * score.
 */
#include <gloamrest/match/Score.h>

#include <cstdio>
#include <limits>
#include <string>

#include <gloamrest/economy/Coins.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include "match/MatchFactsRaise.h"

namespace GUIScripts {

using other::Callback;
using other::EventManager;

namespace {
// The parameterless overload is the one the hub calls.
constexpr void (score::*kPauseHandler)() = &score::Pause;
}  // namespace

void score::Start() {
  count = 0;
  bestscore = gloam::Prefs::GetInt(keys::Score);
  TextScore = GetComponent<gloam::ui::Text>();
  countZombie = gloam::Prefs::GetInt(keys::CountZombie);
  EventManager::DeathEvent.Subscribe(Callback::Bind(this, kPauseHandler));
  EventManager::KillZombieEvent.Subscribe(Callback::Bind(this, &score::CountZombieAdd));
  // Without a coins object the pointer stays null, and milestones show their banner but pay
  // nothing.
  coinsComponent = coins ? coins->GetComponent<Coins>() : nullptr;
}

void score::OnDestroy() {
  EventManager::DeathEvent.Unsubscribe(Callback::Bind(this, kPauseHandler));
  EventManager::KillZombieEvent.Unsubscribe(Callback::Bind(this, &score::CountZombieAdd));
}

void score::Update() {
  // A pause stops the points only; milestones are still looked for, so a kill counted just before
  // death can still pay out.
  if (count < maxValue && !isPaused) AddCount(1);
  Achievements();
}

void score::Pause() { isPaused = true; }

void score::Pause(bool condition) { isPaused = condition; }

void score::AgainKey() { isPaused = false; }

void score::StartAgain() {
  isPaused = false;
  SaveScore();
}

void score::SaveScore() {
  gloam::Prefs::Batch batch;  // the best score and the kill count are one save
  // A tie is no new best: 500 against a stored 500 writes no score.
  if (count > bestscore) {
    gloam::Prefs::SetInt(keys::Score, count);
    bestscore = count;
    count = 0;
  }
  // Written whether or not the best score was beaten, as the kill total grows independently of it.
  gloam::Prefs::SetInt(keys::CountZombie, countZombie);
}

void score::ResetScore() {
  if (count > bestscore) {
    gloam::Prefs::SetInt(keys::Score, count);
    bestscore = count;
  }
  count = 0;
  ShowCount();
}

void score::CountZombieAdd() {
  // A stored count can be anything; it must not wrap round to a negative one.
  if (countZombie < std::numeric_limits<std::int32_t>::max()) ++countZombie;
}

void score::AddCount(std::int32_t i) {
  count += i;
  ShowCount();
}

void score::ShowCount() {
  if (!TextScore) return;
  char digits[16];
  // Pads with zeros, so 1234 shows as 0000001234. Even the longest 32-bit value, eleven characters
  // with its minus sign, fits the buffer, so n is the full length written.
  const int n = std::snprintf(digits, sizeof digits, "%010d", static_cast<int>(count));
  TextScore->text.assign(digits, static_cast<std::size_t>(n));  // ten digits fit the small-string buffer
}

void score::Achievements() {
  for (const Milestone& m : kMilestones) {
    // Fires on equality alone: a total of exactly m.kills matches, and the step past it below ends
    // the match.
    if (countZombie != m.kills) continue;
    if (achievementsBackground) achievementsBackground->SetActive(true);
    if (achievementsTextObject) achievementsTextObject->SetActive(true);
    if (achievementsText) achievementsText->text = m.text;
    // One past the milestone, so that it does not fire again next frame.
    ++countZombie;
    if (coinsComponent) coinsComponent->AddCoin(m.coins);
    StartRoutine(AchievementsPause());
    // The fact carries m.kills because countZombie already stands one higher.
    if (gloamrest::facts::internal::Listening())
      gloamrest::facts::internal::Raise(gloamrest::facts::ScoreMilestone{m.kills, m.coins, m.text});
    // At most one milestone is handled per call.
    return;
  }
}

gloam::Routine score::AchievementsPause() {
  co_await gloam::WaitForSeconds{kBannerTime};
  if (achievementsTextObject) achievementsTextObject->SetActive(false);
  if (achievementsBackground) achievementsBackground->SetActive(false);
}

void score::Reflect(gloam::TypeBuilder<score>& t) {
  // Pause is registered under one name for two overloads, so each is picked by its exact type.
  t.Field("achievementsBackground", &score::achievementsBackground)
      .Field("achievementsTextObject", &score::achievementsTextObject)
      .Field("achievementsText", &score::achievementsText)
      .Field("coins", &score::coins)
      .Field("maxValue", &score::maxValue)
      .Method("Pause", kPauseHandler)
      .Method("Pause", static_cast<void (score::*)(bool)>(&score::Pause))
      .Method("AgainKey", &score::AgainKey)
      .Method("StartAgain", &score::StartAgain)
      .Method("SaveScore", &score::SaveScore)
      .Method("ResetScore", &score::ResetScore)
      .Check([](const score& s) -> std::string {
        if (!s.gameObject().GetComponent<gloam::ui::Text>())
          return "the score's own object must carry a text widget (UI::Text) to show the score";
        if (!s.achievementsBackground || !s.achievementsTextObject || !s.achievementsText)
          return "achievementsBackground, achievementsTextObject and achievementsText must name the banner";
        if (!s.coins || !s.coins->GetComponent<Coins>())
          return "coins must name the object that carries GUIScripts::Coins";
        // count starts at 0, so with a ceiling of 0 Update would never add a point.
        if (s.maxValue < 1) return "maxValue (the score's ceiling) must be at least 1";
        return {};
      });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::score, "GUIScripts::score");
