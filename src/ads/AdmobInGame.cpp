/*
 * Keeps one interstitial ad requested ahead of time and tries to show it each time the count of
 * death events reaches MAX_COUNT_DEATH. Start requests the first ad and subscribes to the event;
 * after each showing the next ad is requested at once.
 */
#include <gloamrest/ads/AdmobInGame.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace ads {

void admobInGame::Start() {
  countDeath = 0;
  RequestInterstitial();
  other::EventManager::DeathEvent.Subscribe(other::Callback::Bind(this, &admobInGame::ShowInterstitial));
}

void admobInGame::OnDestroy() {
  // Binds the same object and method as Start, so that the event stops calling a component that is
  // gone.
  other::EventManager::DeathEvent.Unsubscribe(other::Callback::Bind(this, &admobInGame::ShowInterstitial));
}

void admobInGame::RequestInterstitial() {
  interstitial = gloam::Engine::Current().ads().MakeInterstitial(gloam::Application::settings().ads.interstitialUnitId);
  interstitial->LoadAd(gloam::AdRequest{});
}

void admobInGame::ShowInterstitial() {
  countDeath = countDeath + 1;
  if (countDeath != MAX_COUNT_DEATH) return;
  if (interstitial && interstitial->isLoaded()) {
    interstitial->Show();
    RequestInterstitial();
  }
  // Also without a loaded ad: the next try is three deaths on.
  countDeath = 0;
}

// Leaves countDeath alone, so a showing from here does not shift the next one due by deaths.
void admobInGame::ShowDirectly() {
  if (interstitial && interstitial->isLoaded()) {
    interstitial->Show();
    RequestInterstitial();
  }
}

void admobInGame::Reflect(gloam::TypeBuilder<admobInGame>& t) { t.Method("ShowDirectly", &admobInGame::ShowDirectly); }

}  // namespace ads

GLOAM_REGISTER_COMPONENT(ads::admobInGame, "ads::admobInGame");
