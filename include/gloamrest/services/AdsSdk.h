#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gloam {

// The advertising service: full-screen (interstitial) ads and rewarded ads
// for ad units of an ad network. An ad object is loaded once and shown once.
// Loading runs in the background; what the service has to tell (a load that
// finished, a reward earned) is queued and handed out on the main thread in a
// later frame, when the engine calls DeliverPending.

// A plain ad request: no targeting, no extras.
struct AdRequest {};

// What a rewarded ad grants; the game does not read it.
struct Reward {
  std::string type;
  double amount = 0;
};

class Ad {
public:
  virtual ~Ad() = default;
  // Starts loading in the background; a second load of the same object does nothing.
  virtual void LoadAd(const AdRequest& request) = 0;
  // True when a loaded ad can be shown now.
  virtual bool isLoaded() const = 0;
  // Covers the screen with the ad; nothing when it is not loaded.
  virtual void Show() = 0;
  virtual const std::string& adUnitId() const = 0;
};

class InterstitialAd : public Ad {};

class RewardedAd : public Ad {
public:
  using RewardHandler = std::function<void(RewardedAd& sender, const Reward& reward)>;
  // Adds a handler of the reward notice: it runs, on the main thread, once the
  // user has watched the ad to the end. An ad closed early sends none.
  virtual void OnUserEarnedReward(RewardHandler handler) = 0;
};

class AdsSdk {
public:
  // Runs one delivered callback; the engine passes one that contains exceptions.
  using Runner = std::function<void(const std::function<void()>&)>;

  virtual ~AdsSdk() = default;

  // The holder owns the ad; the service keeps no strong hold on it, so an ad
  // dropped by its holder hears nothing more.
  virtual std::shared_ptr<InterstitialAd> MakeInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> MakeRewarded(const std::string& adUnitId) = 0;

  // Delivers what was queued before this call; what the callbacks queue waits
  // for the next one. The engine calls it once per frame.
  virtual void DeliverPending(const Runner& run) = 0;
};

}  // namespace gloam
