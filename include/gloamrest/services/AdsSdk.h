#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gloam {

// The advertising service: full-screen (interstitial) ads and rewarded ads
// for ad units of an ad network. An ad object is loaded once and shown once.
// Loading runs in the background; what the service has to tell (a load that
// finished, a reward earned) is queued and handed out on the main thread in a
// later frame, when the engine calls DeliverPending. An implementation never calls
// back from inside a call of the game, never blocks the frame and never throws for an
// ad that cannot be had (it simply never loads: no fill).

/// A plain ad request: no targeting, no extras.
struct AdRequest {};

/// What a rewarded ad grants; the game does not read it.
struct Reward {
  std::string type;  ///< what is granted ("spin")
  /// How much of it.
  double amount = 0;
};

/// One ad of an ad unit, loaded once and shown once.
class Ad {
public:
  virtual ~Ad() = default;
  /// Starts loading in the background; a second load of the same object does nothing.
  virtual void LoadAd(const AdRequest& request) = 0;
  /// True when a loaded ad can be shown now (false again once shown).
  virtual bool isLoaded() const = 0;
  /// Covers the screen with the ad; nothing when it is not loaded.
  virtual void Show() = 0;
  /// The ad unit it was made for.
  virtual const std::string& adUnitId() const = 0;
};

/// A full-screen ad shown between screens.
class InterstitialAd : public Ad {};

/// A full-screen ad that grants a reward once watched to the end.
class RewardedAd : public Ad {
public:
  /// Told of the reward: the ad that was watched and what it grants.
  using RewardHandler = std::function<void(RewardedAd& sender, const Reward& reward)>;
  /// Adds a handler of the reward notice: it runs, on the main thread, once the
  /// user has watched the ad to the end. An ad closed early sends none.
  virtual void OnUserEarnedReward(RewardHandler handler) = 0;
};

/// The ads service an engine holds (EngineOptions::ads; the sandbox ads by default).
class AdsSdk {
public:
  /// Runs one delivered callback; the engine passes one that contains exceptions.
  using Runner = std::function<void(const std::function<void()>&)>;

  virtual ~AdsSdk() = default;

  /// A new, unloaded ad for the unit. The holder owns the ad; the service keeps no strong
  /// hold on it, so an ad dropped by its holder hears nothing more.
  virtual std::shared_ptr<InterstitialAd> MakeInterstitial(const std::string& adUnitId) = 0;
  /// A new, unloaded rewarded ad for the unit, held as MakeInterstitial's.
  virtual std::shared_ptr<RewardedAd> MakeRewarded(const std::string& adUnitId) = 0;

  /// Delivers what was queued before this call, each through `run`; what the callbacks
  /// queue waits for the next one. The engine calls it once per frame, at the frame's start.
  virtual void DeliverPending(const Runner& run) = 0;
};

}  // namespace gloam
