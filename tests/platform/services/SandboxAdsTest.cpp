/*
 * Drives the sandbox ad service through loading, showing and rewarding, with each test deciding
 * when queued callbacks run. LoadAd and Show only record and queue; the results appear when
 * DeliverPending runs, which the tests call through RunAll and an engine calls in Step. The
 * service's lists of load requests and shows, with its count of rewards, tell what really
 * happened, apart from what the ad object reports. The last tests repeat the path through an
 * engine, where a throwing handler must not stop the frame.
 */
#include "platform/services/SandboxAds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {
namespace {

// One call stands for one delivery. The runner passed in makes each call directly, so an exception
// from a handler would reach the test.
void RunAll(SandboxAds& ads) {
  ads.DeliverPending([](const std::function<void()>& call) { call(); });
}

// The handler holds this by reference, so a test declares it before the ad.
struct Heard {
  int rewards = 0;
  RewardedAd* sender = nullptr;
};

std::shared_ptr<RewardedAd> ListenedRewarded(SandboxAds& ads, Heard& heard) {
  auto ad = ads.MakeRewarded("unit-r");
  ad->OnUserEarnedReward([&heard](RewardedAd& sender, const Reward&) {
    ++heard.rewards;
    heard.sender = &sender;
  });
  return ad;
}

TEST(SandboxAds, ALoadFillsInALaterDeliveryAndAShowUsesTheAdUp) {
  SandboxAds ads;
  auto ad = ads.MakeInterstitial("unit-i");
  ad->LoadAd(AdRequest{});
  EXPECT_FALSE(ad->isLoaded()) << "loading runs in the background";
  // The request is recorded inside LoadAd, before any delivery.
  ASSERT_EQ(ads.loadRequests().size(), 1u);
  EXPECT_EQ(ads.loadRequests()[0].adUnitId, "unit-i");
  EXPECT_EQ(ads.loadRequests()[0].kind, SandboxAds::Kind::Interstitial);
  RunAll(ads);
  ASSERT_TRUE(ad->isLoaded());

  ad->Show();
  EXPECT_FALSE(ad->isLoaded()) << "shown once";
  ASSERT_EQ(ads.shows().size(), 1u);
  EXPECT_EQ(ads.shows()[0].adUnitId, "unit-i");
  // The ad was used up by the first Show, so neither call below adds to the lists.
  ad->Show();
  ad->LoadAd(AdRequest{});
  RunAll(ads);
  EXPECT_EQ(ads.shows().size(), 1u) << "a used ad neither shows nor loads again";
  EXPECT_EQ(ads.loadRequests().size(), 1u);
}

TEST(SandboxAds, AShowBeforeTheLoadHasFinishedShowsNothing) {
  SandboxAds ads;
  // With 3 frames the ad is still unloaded after deliveries 1 and 2 and loads in the third. The
  // early Show calls must not use it up.
  ads.SetLoadFrames(3);
  auto ad = ads.MakeInterstitial("unit-i");
  ad->LoadAd(AdRequest{});
  for (int delivery = 1; delivery < 3; ++delivery) {
    RunAll(ads);
    ad->Show();
    EXPECT_FALSE(ad->isLoaded()) << "delivery " << delivery;
  }
  EXPECT_TRUE(ads.shows().empty());
  RunAll(ads);
  EXPECT_TRUE(ad->isLoaded());
}

TEST(SandboxAds, NoFillNeverLoads) {
  SandboxAds ads;
  ads.SetFill(false);
  auto ad = ads.MakeRewarded("unit-r");
  ad->LoadAd(AdRequest{});
  // One delivery is enough for a filled load, so five leave no doubt that this one stays empty.
  for (int i = 0; i < 5; ++i) RunAll(ads);
  EXPECT_FALSE(ad->isLoaded());
  ad->Show();
  EXPECT_TRUE(ads.shows().empty());

  ads.SetFill(true);  // for the loads that come after
  auto next = ads.MakeRewarded("unit-r");
  next->LoadAd(AdRequest{});
  RunAll(ads);
  EXPECT_TRUE(next->isLoaded());
}

TEST(SandboxAds, ARewardedAdWatchedToTheEndSendsTheNoticeOnceInALaterDelivery) {
  SandboxAds ads;
  Heard heard;
  auto ad = ListenedRewarded(ads, heard);
  ad->LoadAd(AdRequest{});
  RunAll(ads);
  ad->Show();
  EXPECT_EQ(heard.rewards, 0) << "not inside Show";
  RunAll(ads);
  EXPECT_EQ(heard.rewards, 1);
  EXPECT_EQ(heard.sender, ad.get());
  EXPECT_EQ(ads.rewardsSent(), 1);
  // A further delivery shows that the notice left the queue after it was sent.
  RunAll(ads);
  EXPECT_EQ(heard.rewards, 1);
}

TEST(SandboxAds, ARewardedAdClosedEarlySendsNoNotice) {
  SandboxAds ads;
  ads.SetWatch(SandboxAds::Watch::ClosedEarly);
  Heard heard;
  auto ad = ListenedRewarded(ads, heard);
  ad->LoadAd(AdRequest{});
  RunAll(ads);
  ad->Show();
  RunAll(ads);
  RunAll(ads);
  // The show counts even though it earned nothing.
  EXPECT_EQ(ads.shows().size(), 1u);
  EXPECT_EQ(heard.rewards, 0);
  EXPECT_EQ(ads.rewardsSent(), 0);
}

TEST(SandboxAds, AnAdItsHolderDroppedHearsNothingMore) {
  SandboxAds ads;
  Heard heard;
  auto ad = ListenedRewarded(ads, heard);
  ad->LoadAd(AdRequest{});
  RunAll(ads);
  ad->Show();
  ad.reset();  // the notice is still queued
  RunAll(ads);
  EXPECT_EQ(heard.rewards, 0);
  // The notice for the dropped ad is taken off the queue, not kept for later.
  EXPECT_EQ(ads.pendingCallbacks(), 0u);

  auto loading = ads.MakeInterstitial("unit-i");
  loading->LoadAd(AdRequest{});
  loading.reset();
  RunAll(ads);  // the load answers an ad that is gone
  EXPECT_EQ(ads.pendingCallbacks(), 0u);
}

TEST(SandboxAds, AdsOutlivingTheServiceDoNothing) {
  std::shared_ptr<RewardedAd> ad;
  {
    SandboxAds ads;
    ad = ads.MakeRewarded("unit-r");
  }
  // The service is gone, so these calls must do nothing, while the unit id is still readable from
  // the ad.
  ad->LoadAd(AdRequest{});
  EXPECT_FALSE(ad->isLoaded());
  ad->Show();
  EXPECT_EQ(ad->adUnitId(), "unit-r");
}

TEST(SandboxAds, TheEngineDeliversOncePerFrameAndContainsAThrowingHandler) {
  auto sandbox = std::make_unique<SandboxAds>();
  // Taken before the move: the pointer changes owner but the object keeps its address.
  SandboxAds& ads = *sandbox;
  EngineOptions options;
  options.ads = std::move(sandbox);
  Engine engine{std::move(options)};
  ASSERT_EQ(&engine.ads(), &ads);

  auto ad = engine.ads().MakeRewarded("unit-r");
  ad->OnUserEarnedReward([](RewardedAd&, const Reward&) { throw std::runtime_error("handler broke"); });
  ad->LoadAd(AdRequest{});
  // The first step delivers the load, the second the reward notice.
  engine.Step(1.0f / 60);
  ASSERT_TRUE(ad->isLoaded());
  ad->Show();
  engine.Step(1.0f / 60);
  EXPECT_TRUE(engine.log().Contains("handler broke"));
  // A notice counts as sent even when its handler throws.
  EXPECT_EQ(ads.rewardsSent(), 1);
  engine.Step(1.0f / 60);  // the frame goes on afterwards
}

TEST(SandboxAds, TheEngineMakesSandboxAdsByDefault) {
  Engine engine{EngineOptions{}};
  auto ad = engine.ads().MakeInterstitial("unit-i");
  ad->LoadAd(AdRequest{});
  engine.Step(1.0f / 60);
  EXPECT_TRUE(ad->isLoaded());
}

}  // namespace
}  // namespace gloam
