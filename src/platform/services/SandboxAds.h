#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gloamrest/services/AdsSdk.h>

namespace gloam {

// Our own ads: every load fills after a frame or more unless told otherwise,
// a show is recorded instead of drawn, and a rewarded ad is watched to the end
// unless told otherwise. It stands in for a real ad network's SDK, which can
// replace it behind AdsSdk.
class SandboxAds final : public AdsSdk {
public:
  enum class Kind { Interstitial, Rewarded };
  // How a shown rewarded ad ends.
  enum class Watch { ToTheEnd, ClosedEarly };

  struct Shown {
    Kind kind;
    std::string adUnitId;
  };

  SandboxAds();
  ~SandboxAds() override;
  SandboxAds(const SandboxAds&) = delete;
  SandboxAds& operator=(const SandboxAds&) = delete;

  // --- script (each applies to the loads and shows that come after it) ---
  // No fill: loads finish without an ad, which then never becomes loaded.
  void SetFill(bool fill);
  // Deliveries (frames) a load takes before it is loaded; at least 1.
  void SetLoadFrames(int frames);
  void SetWatch(Watch watch);

  // --- what happened ---
  struct LoadRequest {
    Kind kind;
    std::string adUnitId;
  };
  const std::vector<LoadRequest>& loadRequests() const;
  const std::vector<Shown>& shows() const;
  int rewardsSent() const;
  std::size_t pendingCallbacks() const;

  // --- AdsSdk ---
  std::shared_ptr<InterstitialAd> MakeInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> MakeRewarded(const std::string& adUnitId) override;
  void DeliverPending(const Runner& run) override;

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace gloam
