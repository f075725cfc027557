/*
 * Turns a slot-strip spin into two presses with a rewarded ad between them. The first press asks
 * the shared cooldown; if it is over, the ad is shown and a new cooldown is saved. AdFinished then
 * arms the next press, which spins without asking the cooldown again. From a press until
 * Block(true), Update writes the time left over the label's description.
 */
#include <gloamrest/roulettes/RouletteManager.h>

#include <gloamrest/ads/AdmobRewarded.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/Roulette.h>
#include <gloamrest/roulettes/TimeRoulette.h>

namespace {

// The instance present in the loaded scenes, else one made on demand that
// lives for the rest of the run.
TimeRoulette& SharedTimeRoulette() {
  gloam::Engine& engine = gloam::Engine::Current();
  for (const auto& root : engine.activeScene().roots())
    if (auto* found = root->GetComponentInChildren<TimeRoulette>(true)) return *found;
  return engine.Shared<TimeRoulette>();
}

}  // namespace

void RouletteManager::Start() {
  time = &SharedTimeRoulette();
  isAdsFinished = false;
  isBlock = true;
  // Taken while isBlock keeps Update off the label; Block puts this text back later.
  textAbout = textRoulette ? textRoulette->text : std::string();
}

void RouletteManager::Click() {
  isBlock = false;
  if (isAdsFinished) {
    if (roulette) roulette->Play();
    // Cleared even when no roulette is set, so one finished ad is good for one press.
    isAdsFinished = false;
    return;
  }
  if (!time) time = &SharedTimeRoulette();  // pressed before its first step
  // A failed NTP fetch throws here and ends the press: no ad, no cooldown.
  if (time->IsCanContinue()) {
    if (admobRewarded) admobRewarded->ShowRewardedAd();
    // The cooldown starts with the ad request, so another press before AdFinished finds it running
    // and shows no second ad.
    time->Save();
  }
}

void RouletteManager::AdFinished() { isAdsFinished = true; }

void RouletteManager::Block(bool condition) {
  isBlock = condition;
  if (textRoulette) textRoulette->text = textAbout;
}

void RouletteManager::Update() {
  if (isBlock || !textRoulette || !time) return;
  // With no time left the label goes empty; the description comes back through Block.
  textRoulette->text = time->TimeLeft().value_or(std::string());
}

void RouletteManager::Reflect(gloam::TypeBuilder<RouletteManager>& t) {
  t.Field("roulette", &RouletteManager::roulette)
      .Field("admobRewarded", &RouletteManager::admobRewarded)
      .Field("textRoulette", &RouletteManager::textRoulette)
      .Method("Click", &RouletteManager::Click)
      .Method("Block", &RouletteManager::Block)
      .Method("AdFinished", &RouletteManager::AdFinished)
      .Check([](const RouletteManager& m) -> std::string {
        if (!m.roulette) return "roulette: needs the slot strip's Roulette, which a press spins";
        if (!m.admobRewarded) return "admobRewarded: needs the AdmobRewarded placement the first press shows";
        if (!m.textRoulette) return "textRoulette: needs the text label for the description and the time left";
        return "";
      });
}

GLOAM_REGISTER_COMPONENT(RouletteManager, "RouletteManager");
