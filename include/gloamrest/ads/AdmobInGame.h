#pragma once

#include <cstdint>
#include <memory>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/services/AdsSdk.h>

namespace ads {

/// The interstitial of a game scene (on "Ads"): loads one at its first step from the ads service
/// (unit id from the [ads] settings) and shows it after every third death of the player
/// (DeathEvent), when one has loaded by then; a third death without a loaded ad starts the count
/// again.
class admobInGame : public gloam::Component {
private:
  // Replaced by a new one after every show.
  std::shared_ptr<gloam::InterstitialAd> interstitial;
  // Deaths counted since the last interstitial attempt.
  std::int32_t countDeath = 0;

public:
  /// Deaths per interstitial attempt.
  static constexpr std::int32_t MAX_COUNT_DEATH = 3;

  /// Shows the interstitial now if one is loaded (and loads the next); the death count stays.
  /// Without a loaded ad, nothing.
  void ShowDirectly();

  /// Scene data: the bindable ShowDirectly.
  static void Reflect(gloam::TypeBuilder<admobInGame>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void RequestInterstitial();
  // The handler of the hub's DeathEvent.
  void ShowInterstitial();
};

}  // namespace ads
