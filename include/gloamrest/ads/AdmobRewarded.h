#pragma once

#include <memory>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/services/AdsSdk.h>

class RouletteManager;

// The rewarded ad of the menu: watched to the end, it arms a spin of the slot
// roulette through the roulette manager.
class AdmobRewarded : public gloam::Component {
private:
  std::shared_ptr<gloam::RewardedAd> rewardedAd;

public:
  RouletteManager* rouletteManager = nullptr;

  // A new rewarded ad, loading, whose reward notice reaches HandleUserEarnedReward.
  void Init();
  // Shows the loaded ad; without one it does nothing and reports nothing.
  void ShowRewardedAd();
  void HandleUserEarnedReward(gloam::RewardedAd& sender, const gloam::Reward& reward);

  static void Reflect(gloam::TypeBuilder<AdmobRewarded>& t);

protected:
  void Start() override;
  void OnDestroy() override;
};
