/*
 * Loads a rewarded ad at the start, shows it on request and passes the earned reward on to the
 * roulette manager. Init has to run before ShowRewardedAd can do anything, and an ad that is not
 * loaded yet makes that call a no-op.
 */
#include <gloamrest/ads/AdmobRewarded.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/RouletteManager.h>

void AdmobRewarded::Start() { Init(); }

// A notice still queued for the ad must not reach a component that is gone.
void AdmobRewarded::OnDestroy() { rewardedAd.reset(); }

void AdmobRewarded::Init() {
  rewardedAd = gloam::Engine::Current().ads().MakeRewarded(gloam::Application::settings().ads.rewardedUnitId);
  rewardedAd->LoadAd(gloam::AdRequest{});
  // The handler captures this, so the ad must not outlive the component with it; OnDestroy drops
  // the ad for that reason.
  rewardedAd->OnUserEarnedReward(
      [this](gloam::RewardedAd& sender, const gloam::Reward& reward) { HandleUserEarnedReward(sender, reward); });
}

void AdmobRewarded::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->isLoaded()) rewardedAd->Show();
}

void AdmobRewarded::HandleUserEarnedReward(gloam::RewardedAd& /*sender*/, const gloam::Reward& /*reward*/) {
  gloam::Log::Error("rewarded");
  // With no manager set the reward arms nothing; Check below reports that field when it is unset.
  if (rouletteManager) rouletteManager->AdFinished();
}

void AdmobRewarded::Reflect(gloam::TypeBuilder<AdmobRewarded>& t) {
  t.Field("rouletteManager", &AdmobRewarded::rouletteManager)
      .Method("Init", &AdmobRewarded::Init)
      .Method("ShowRewardedAd", &AdmobRewarded::ShowRewardedAd)
      .Check([](const AdmobRewarded& a) -> std::string {
        return a.rouletteManager ? "" : "rouletteManager: needs the menu's RouletteManager, which the reward arms";
      });
}

GLOAM_REGISTER_COMPONENT(AdmobRewarded, "AdmobRewarded");
