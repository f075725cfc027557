// The interstitial after every third death, against the sandbox ads.
#include <gloamrest/ads/AdmobInGame.h>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include "platform/services/SandboxAds.h"

namespace {

using gloam::SandboxAds;

class AdmobInGameTest : public ::testing::Test {
protected:
  // A plain pointer to the sandbox is kept before the engine takes ownership, and is good while
  // the engine lives. The load time is set before the first step, which makes the first request.
  explicit AdmobInGameTest(int loadFrames = 1) {
    auto sandbox = std::make_unique<SandboxAds>();
    ads = sandbox.get();
    ads->SetLoadFrames(loadFrames);
    gloam::EngineOptions options;
    options.ads = std::move(sandbox);
    options.settings.emplace();
    options.settings->ads.interstitialUnitId = "unit-interstitial";
    engine.emplace(std::move(options));
    placement = engine->CreateObject("Ads").AddComponent<ads::admobInGame>();
  }
  // isDead is static and outlasts the engine, so it is cleared for whichever test runs next.
  ~AdmobInGameTest() override { AI::PlayerController::isDead = false; }

  // One death of one life.
  void Die() {
    AI::PlayerController::isDead = false;
    other::EventManager::Death();
  }
  void Frame() { engine->Step(1.0f / 60); }
  std::size_t Shows() const { return ads->shows().size(); }

  SandboxAds* ads = nullptr;
  std::optional<gloam::Engine> engine;
  ads::admobInGame* placement = nullptr;
};

TEST_F(AdmobInGameTest, ItsFirstStepRequestsAnInterstitialForTheSettingsUnit) {
  EXPECT_TRUE(ads->loadRequests().empty());
  Frame();
  ASSERT_EQ(ads->loadRequests().size(), 1u);
  EXPECT_EQ(ads->loadRequests()[0].kind, SandboxAds::Kind::Interstitial);
  EXPECT_EQ(ads->loadRequests()[0].adUnitId, "unit-interstitial");
}

TEST_F(AdmobInGameTest, DeathsThreeAndSixShowAnInterstitialAndEachShowRequestsTheNext) {
  Frame();
  Frame();  // loaded
  // Entry death - 1 is the total of shows after that death: it rises at deaths 3, 6 and 9. The
  // frame after each death gives a new request its one frame to load.
  const std::size_t expectedShows[] = {0, 0, 1, 1, 1, 2, 2, 2, 3};
  for (std::size_t death = 1; death <= std::size(expectedShows); ++death) {
    Die();
    EXPECT_EQ(Shows(), expectedShows[death - 1]) << "after death " << death;
    Frame();  // the next one loads
  }
  EXPECT_EQ(ads->loadRequests().size(), 4u) << "the first, and one after each show";
  EXPECT_EQ(ads->shows().back().adUnitId, "unit-interstitial");
}

TEST_F(AdmobInGameTest, ShowDirectlyShowsTheLoadedAdAndLeavesTheCount) {
  Frame();
  Frame();
  // Two deaths bring the count to 2. The direct show leaves it there, so the next death makes 3
  // and shows again; had it reset the count, that death would be the first.
  Die();
  Die();
  placement->ShowDirectly();
  EXPECT_EQ(Shows(), 1u);
  EXPECT_EQ(ads->loadRequests().size(), 2u);
  placement->ShowDirectly();
  EXPECT_EQ(Shows(), 1u) << "the new one has not loaded yet";
  Frame();
  Die();  // the third death since the count began
  EXPECT_EQ(Shows(), 2u);
}

TEST_F(AdmobInGameTest, WithNoFillNothingIsShownAndNothingIsRetried) {
  ads->SetFill(false);
  Frame();
  Frame();
  // Six deaths reach the threshold twice, and the direct call asks once more; the request count
  // must still be 1 after all that.
  for (int death = 1; death <= 6; ++death) Die();
  placement->ShowDirectly();
  EXPECT_EQ(Shows(), 0u);
  EXPECT_EQ(ads->loadRequests().size(), 1u);
}

TEST_F(AdmobInGameTest, DestroyedItHearsNoMoreDeaths) {
  Frame();
  Frame();
  engine->Destroy(&placement->gameObject());
  // A frame passes first, so the test does not depend on the handler leaving at the moment of
  // Destroy.
  Frame();
  for (int death = 1; death <= 3; ++death) Die();
  EXPECT_EQ(Shows(), 0u);
  EXPECT_EQ(other::EventManager::DeathEvent.size(), 0u);
}

// An ad that takes a while to load: still loading at death 3.
class AdmobInGameSlowLoad : public AdmobInGameTest {
protected:
  AdmobInGameSlowLoad() : AdmobInGameTest(10) {}
};

TEST_F(AdmobInGameSlowLoad, AThirdDeathWithoutALoadedAdStartsANewCountOfThree) {
  Frame();
  // At the third death only one of the ten load frames has passed, so the count is used up with
  // nothing to show.
  for (int death = 1; death <= 3; ++death) Die();
  EXPECT_EQ(Shows(), 0u);
  for (int i = 0; i < 10; ++i) Frame();  // loaded now
  // If the missed show were still owed, death 4 would show the ad that has loaded since.
  Die();
  Die();
  EXPECT_EQ(Shows(), 0u) << "deaths 4 and 5 are the count's first and second";
  Die();
  EXPECT_EQ(Shows(), 1u) << "death 6";
}

}  // namespace

namespace {

TEST(AdmobInGameScenes, EveryArenaCountsDeathsForTheInterstitial) {
  for (const char* scene : {"game", "wintergame", "watergame"}) {
    SCOPED_TRACE(scene);
    auto sandbox = std::make_unique<gloam::SandboxAds>();
    gloam::SandboxAds& ads = *sandbox;
    gloam::EngineOptions options;
    options.ads = std::move(sandbox);
    gloam::Engine engine{std::move(options)};
    engine.LoadScene(scene);
    ASSERT_NE(engine.Find("Ads"), nullptr);
    ASSERT_NE(engine.Find("Ads")->GetComponent<ads::admobInGame>(), nullptr);
    // Two steps let the request go out and its ad load; a third death without a loaded ad would
    // show nothing.
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    for (int death = 1; death <= 3; ++death) {
      AI::PlayerController::isDead = false;
      other::EventManager::Death();
    }
    ASSERT_EQ(ads.shows().size(), 1u);
    EXPECT_EQ(ads.shows()[0].adUnitId, gloam::Settings{}.ads.interstitialUnitId);
    AI::PlayerController::isDead = false;
  }
}

}  // namespace
