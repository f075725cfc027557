/*
 * Keeps the coin balance in memory, shows it, and writes it back to the stored preferences when
 * the application pauses or quits, or when Save is called. Start loads the balance and subscribes
 * to the event that awards coins; OnDestroy ends that subscription. AddCoin and Remove change only
 * the copy in memory.
 */
#include <gloamrest/economy/Coins.h>

#include <gloamrest/economy/CoinCap.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include "match/MatchFactsRaise.h"

namespace GUIScripts {

void Coins::Start() {
  coins = Safe::SafeInt(SecurePrefs::GetInt(keys::Coins));
  loaded_ = true;
  Refresh();
  other::EventManager::GiveCoinsEvent.Subscribe(other::Callback::Bind(this, &Coins::GiveCoins));
}

void Coins::OnDestroy() {
  other::EventManager::GiveCoinsEvent.Unsubscribe(other::Callback::Bind(this, &Coins::GiveCoins));
}

void Coins::OnApplicationPause(bool /*paused*/) { Save(); }

void Coins::OnApplicationQuit() { Save(); }

// A count that the cap check refuses leaves the balance as it was, without a refresh.
void Coins::AddCoin(int count) {
  const std::int32_t balance = coins.GetValue();
  if (!coincap::CanAdd(maxValue, balance, count)) return;
  coins = Safe::SafeInt(balance + count);
  Refresh();
}

void Coins::GiveCoins() {
  // The prize is reported as the difference in balance, not the number drawn, so an award refused
  // by AddCoin is raised as 0.
  const std::int32_t before = coins.GetValue();
  AddCoin(gloam::Random::Range(1, 3));
  Refresh();
  if (gloamrest::facts::internal::Listening()) {
    const std::int32_t after = coins.GetValue();
    gloamrest::facts::internal::Raise(gloamrest::facts::CoinsPrize{after - before, after});
  }
}

void Coins::Remove(int count) {
  const std::int32_t balance = coins.GetValue();
  if (!coincap::CanRemove(balance, count)) return;
  coins = Safe::SafeInt(balance - count);
  Refresh();
}

void Coins::Save() {
  // A pause or quit can come before Start; saving then would overwrite the stored coins with a
  // balance that was never loaded.
  if (!loaded_) return;
  SecurePrefs::SetInt(keys::Coins, coins.GetValue());
}

std::int32_t Coins::getCoins() { return coins.GetValue(); }

void Coins::Refresh() {
  if (Text != nullptr) Text->text = coins.ToString();
  if (animText != nullptr) animText->Play();
}

void Coins::Reflect(gloam::TypeBuilder<Coins>& t) {
  t.Field("Text", &Coins::Text)
      .Field("animText", &Coins::animText)
      .Method("AddCoin", &Coins::AddCoin)
      .Method("GiveCoins", &Coins::GiveCoins)
      .Method("Remove", &Coins::Remove)
      .Method("Save", &Coins::Save);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::Coins, "GUIScripts::Coins");
