#pragma once

#include <cstdint>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

// The coin balance of a match: earned from the hub and the kill milestones,
// shown on every change, stored only when the application quits or pauses.
class Coins : public gloam::Component {
private:
  Safe::SafeInt coins;

public:
  gloam::ui::Text* Text = nullptr;
  gloam::ClipPlayer* animText = nullptr;

private:
  std::int32_t maxValue = 1'000'000'000;

public:
  // Adds `count` when the balance stays within the cap; a refused add changes
  // nothing and shows nothing.
  void AddCoin(int count);
  // One or two coins; the balance is shown again even when the add is refused.
  void GiveCoins();
  // Subtracts `count` when the balance stays at or above 0.
  void Remove(int count);
  void Save();
  std::int32_t getCoins();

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
