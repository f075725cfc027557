#pragma once

#include <memory>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/services/AdsSdk.h>

class RouletteManager;

/// The rewarded ad of the menu (on "Rewarded Ad"): watched to the end, it arms a spin of the slot
/// roulette through the roulette manager. Loads its ad at its first step; a reward notice still
/// queued when it is destroyed is dropped.
class AdmobRewarded : public gloam::Component {
private:
  std::shared_ptr<gloam::RewardedAd> rewardedAd;

public:
  /// The manager the reward arms (scene data; required).
  RouletteManager* rouletteManager = nullptr;

  /// A new rewarded ad from the ads service, loading, whose reward notice reaches
  /// HandleUserEarnedReward.
  void Init();
  /// Shows the loaded ad; without one it does nothing and reports nothing.
  void ShowRewardedAd();
  /// The reward notice: logs "rewarded" (at error level) and arms the next press of the roulette
  /// button (RouletteManager::AdFinished).
  void HandleUserEarnedReward(gloam::RewardedAd& sender, const gloam::Reward& reward);

  /// Scene data: rouletteManager and the bindable Init and ShowRewardedAd; a load fails
  /// (SceneLoadError) without rouletteManager.
  static void Reflect(gloam::TypeBuilder<AdmobRewarded>& t);

protected:
  void Start() override;
  void OnDestroy() override;
};
