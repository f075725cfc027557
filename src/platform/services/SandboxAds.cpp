/*
 * Plays an ad network inside the process. An ad goes from idle to loading, then to loaded or no
 * fill, and a loaded one to shown; answers wait in a shared queue until DeliverPending hands them
 * to the runner. Time is counted in DeliverPending calls, not by a clock. The service owns the
 * state and its ads refer to it weakly, so LoadAd and Show do nothing once the service is gone.
 * Queued calls refer to their ad weakly too, and a dropped ad gets no answer.
 */
#include "platform/services/SandboxAds.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace gloam {

// Shared by the service and its ads, so that either may go first.
struct SandboxAds::State {
  bool fill = true;
  int loadFrames = 1;
  Watch watch = Watch::ToTheEnd;

  std::uint64_t deliveries = 0;
  struct Pending {
    std::uint64_t dueAt;  // delivery count at which it goes out
    std::function<void()> call;
  };
  std::vector<Pending> queue;

  std::vector<LoadRequest> loads;
  std::vector<Shown> shows;
  int rewards = 0;

  // With deliveries at 5, a call queued for 1 is due at 6, the next DeliverPending. Queued from
  // inside delivery 6, it is due at 7.
  void Queue(int afterDeliveries, std::function<void()> call) {
    queue.push_back({deliveries + static_cast<std::uint64_t>(afterDeliveries), std::move(call)});
  }
};

namespace {

enum class Status { Idle, Loading, Loaded, NoFill, Shown };

// What both kinds of ad do; `Base` is the interface the holder sees.
template <class Base>
class SandboxAd : public Base, public std::enable_shared_from_this<SandboxAd<Base>> {
public:
  SandboxAd(std::weak_ptr<SandboxAds::State> state, SandboxAds::Kind kind, std::string adUnitId)
      : state_(std::move(state)), kind_(kind), adUnitId_(std::move(adUnitId)) {}

  void LoadAd(const AdRequest&) override {
    const auto state = state_.lock();
    // Nothing sets the status back to Idle, so an ad loads once; after no fill or a show the
    // holder needs a new ad.
    if (!state || status_ != Status::Idle) return;
    status_ = Status::Loading;
    state->loads.push_back({kind_, adUnitId_});
    // Taken at the request, so a later SetFill does not change a load already under way.
    const bool fills = state->fill;
    std::weak_ptr<SandboxAd> self = this->shared_from_this();
    state->Queue(state->loadFrames, [self, fills] {
      if (const auto ad = self.lock(); ad && ad->status_ == Status::Loading)
        ad->status_ = fills ? Status::Loaded : Status::NoFill;
    });
  }

  bool isLoaded() const override { return status_ == Status::Loaded; }

  void Show() override {
    const auto state = state_.lock();
    if (!state || status_ != Status::Loaded) return;
    // Leaving Loaded makes a second Show do nothing, so one ad cannot pay its reward twice.
    status_ = Status::Shown;
    state->shows.push_back({kind_, adUnitId_});
    AfterShow(*state);
  }

  const std::string& adUnitId() const override { return adUnitId_; }

protected:
  // Called once the show is recorded; an interstitial has nothing to add, a rewarded ad queues its
  // reward.
  virtual void AfterShow(SandboxAds::State&) {}

  std::weak_ptr<SandboxAds::State> state_;

private:
  SandboxAds::Kind kind_;
  std::string adUnitId_;
  Status status_ = Status::Idle;
};

class SandboxInterstitial final : public SandboxAd<InterstitialAd> {
public:
  SandboxInterstitial(std::weak_ptr<SandboxAds::State> state, std::string adUnitId)
      : SandboxAd(std::move(state), SandboxAds::Kind::Interstitial, std::move(adUnitId)) {}
};

class SandboxRewarded final : public SandboxAd<RewardedAd> {
public:
  SandboxRewarded(std::weak_ptr<SandboxAds::State> state, std::string adUnitId)
      : SandboxAd(std::move(state), SandboxAds::Kind::Rewarded, std::move(adUnitId)) {}

  void OnUserEarnedReward(RewardHandler handler) override {
    // Empty handlers are dropped here, so the delivery loop can call each one unchecked.
    if (handler) handlers_.push_back(std::move(handler));
  }

private:
  void AfterShow(SandboxAds::State& state) override {
    if (state.watch != SandboxAds::Watch::ToTheEnd) return;  // closed before the reward
    // shared_from_this gives a pointer to the template base, but the handlers live in this class.
    std::weak_ptr<SandboxRewarded> self = std::static_pointer_cast<SandboxRewarded>(shared_from_this());
    std::weak_ptr<SandboxAds::State> weakState = state_;
    // The reward goes out with the next delivery, never from inside Show, so handlers added just
    // after Show still hear of it.
    state.Queue(1, [self, weakState] {
      const auto ad = self.lock();
      if (!ad) return;  // its holder let it go: nobody to tell
      // Counts rewarded ads, not handler calls: an ad with three handlers, or with none, adds one.
      if (const auto s = weakState.lock()) ++s->rewards;
      const Reward reward{"spin", 1};
      // A copy: a handler may add handlers or drop the ad.
      const auto handlers = ad->handlers_;
      for (const auto& handler : handlers) handler(*ad, reward);
    });
  }

  std::vector<RewardHandler> handlers_;
};

}  // namespace

SandboxAds::SandboxAds() : state_(std::make_shared<State>()) {}

SandboxAds::~SandboxAds() = default;

void SandboxAds::SetFill(bool fill) { state_->fill = fill; }
// A negative number would wrap when turned unsigned: -1 at delivery 0 gives a huge due count that
// is not reached.
void SandboxAds::SetLoadFrames(int frames) { state_->loadFrames = std::max(1, frames); }
void SandboxAds::SetWatch(Watch watch) { state_->watch = watch; }

const std::vector<SandboxAds::LoadRequest>& SandboxAds::loadRequests() const { return state_->loads; }
const std::vector<SandboxAds::Shown>& SandboxAds::shows() const { return state_->shows; }
int SandboxAds::rewardsSent() const { return state_->rewards; }
std::size_t SandboxAds::pendingCallbacks() const { return state_->queue.size(); }

// The ad must be owned by a shared_ptr, since LoadAd calls shared_from_this.
std::shared_ptr<InterstitialAd> SandboxAds::MakeInterstitial(const std::string& adUnitId) {
  return std::make_shared<SandboxInterstitial>(state_, adUnitId);
}

std::shared_ptr<RewardedAd> SandboxAds::MakeRewarded(const std::string& adUnitId) {
  return std::make_shared<SandboxRewarded>(state_, adUnitId);
}

void SandboxAds::DeliverPending(const Runner& run) {
  // Raised before anything runs, so a load of 1 frame requested before this call is due in it.
  const std::uint64_t now = ++state_->deliveries;
  // Take out what is due first: the callbacks may queue more, for later.
  std::vector<std::function<void()>> due;
  auto& queue = state_->queue;
  // Due calls leave in the order they were queued, and the rest keep theirs.
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->dueAt <= now) {
      due.push_back(std::move(it->call));
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& call : due) run(call);
}

}  // namespace gloam
