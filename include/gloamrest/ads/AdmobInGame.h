#pragma once

#include <cstdint>
#include <memory>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/services/AdsSdk.h>

namespace ads {

// The interstitial of a game scene: shown after every third death of the
// player, when one has loaded by then.
class admobInGame : public gloam::Component {
private:
  // Replaced by a new one after every show.
  std::shared_ptr<gloam::InterstitialAd> interstitial;
  // Deaths counted since the last interstitial attempt.
  std::int32_t countDeath = 0;

public:
  static constexpr std::int32_t MAX_COUNT_DEATH = 3;

  // Shows the interstitial now if one is loaded; the death count stays.
  void ShowDirectly();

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
