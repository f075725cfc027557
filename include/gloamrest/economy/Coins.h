#pragma once

#include <cstdint>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

/// The coin balance of a match (on "Coins" in the game scenes): earned from the hub
/// (GiveCoinsEvent) and the kill milestones, shown on every change, stored in the secure store
/// ("coins") only when the application quits or pauses. Loaded at its first step; 0 before it.
class Coins : public gloam::Component {
private:
  Safe::SafeInt coins;

public:
  /// Shows the balance (scene data; optional).
  gloam::ui::Text* Text = nullptr;
  /// Played on every change shown (scene data; optional).
  gloam::ClipPlayer* animText = nullptr;

private:
  std::int32_t maxValue = 1'000'000'000;

public:
  /// Adds `count` when the balance stays within the cap (coincap::CanAdd); a refused add, or a
  /// negative count, changes nothing and shows nothing.
  void AddCoin(int count);
  /// Adds one or two coins, drawn; the balance is shown again even when the add is refused.
  void GiveCoins();
  /// Subtracts `count` when the balance stays at or above 0; otherwise, or for a negative count,
  /// nothing.
  void Remove(int count);
  /// Writes the balance to the secure store; before the balance has loaded it writes nothing, so an
  /// early pause never overwrites the stored one.
  void Save();
  /// The balance.
  std::int32_t getCoins();

  /// Scene data: Text and animText; bindable AddCoin, GiveCoins, Remove and Save.
  static void Reflect(gloam::TypeBuilder<Coins>& t);

protected:
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

private:
  void Refresh();

  // A balance not yet loaded must never be saved over the stored one.
  bool loaded_ = false;
};

}  // namespace GUIScripts
