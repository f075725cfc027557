// The slot roulette's button against an NTP peer on 127.0.0.1 and the sandbox ads.
#include <gloamrest/roulettes/RouletteManager.h>

#include <atomic>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/ads/AdmobRewarded.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/Roulette.h>
#include <gloamrest/roulettes/TimeRoulette.h>
#include "platform/MockNetworkTransport.h"
#include "platform/services/LocalPeers.h"
#include "platform/services/SandboxAds.h"

namespace {

using gloam::SandboxAds;
using gloam::testing::NtpReply;
using gloam::testing::UdpPeer;
using ::testing::HasSubstr;

// The peer's default answer, in NTP seconds since 1900. It has to stay the same instant as
// `kNtpTime`, from which the expected ends are computed.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;
const DateTime kNtpTime(2024, 1, 1);
constexpr const char* kAbout = "One free spin every two hours";

// The menu's roulette corner: the strip, the rewarded placement and the button.
std::string MenuScene(const std::string& extra = "") {
  return R"({"templates": [{"name": "Image5", "components": [{"type": "Item"},
                {"type": "BoxCollider2D", "fields": {"size": [100, 100]}}]}],
    "objects": [
      {"name": "Strip", "components": [{"type": "Roulette", "fields": {
        "maxSpeed": 6, "minTime": 3, "pointOfStart": "Start", "items": [{"template": "Image5"}]}}]},
      {"name": "Start"},
      {"name": "Ads", "components": [{"type": "AdmobRewarded", "fields": {"rouletteManager": "RouletteButton"}}]},
      {"name": "RouletteButton", "components": [
        {"type": "RouletteManager", "fields": {"roulette": "Strip", "admobRewarded": "Ads",
                                                "textRoulette": "RouletteButton/Label"}},
        {"type": "UI::Button", "fields": {"onClick": [
          {"target": "RouletteButton", "component": "RouletteManager", "method": "Click"}]}}],
       "children": [{"name": "Label", "components": [{"type": "UI::Text", "fields": {"text": ")" +
         std::string(kAbout) + R"("}}]}]})" + extra + R"(]})";
}

// Drives the button the way a player would. A press either spins an armed strip or asks the timer,
// and when the timer allows it the ad is shown and the cooldown saved. The ad's reward then arms
// the next press. The tests read the outcome from the label, the plain store, the sandbox ads and
// the peer's request count.
class RouletteManagerTest : public ::testing::Test {
protected:
  // `speed` is static and so survives from one test to the next. Without the reset, a spin started
  // in an earlier test could carry over into this one.
  RouletteManagerTest() { Roulette::speed = 0; }

  // Must be called before any other helper, since the engine and the pointers into it are set
  // here. With no `network` given, requests go to the local peer; a scripted one takes its place
  // and the peer then sees nothing.
  void Open(std::shared_ptr<gloam::NetworkTransport> network = nullptr, const std::string& extra = "") {
    auto sandbox = std::make_unique<SandboxAds>();
    // The raw pointer is taken before ownership moves to the engine. It stays valid as long as
    // that engine lives.
    ads = sandbox.get();
    gloam::EngineOptions options;
    options.ads = std::move(sandbox);
    options.network = std::move(network);
    options.settings.emplace();
    options.settings->time.ntpServers = {"127.0.0.1"};
    options.settings->time.ntpPort = peer.port();
    options.settings->ads.rewardedUnitId = "unit-rewarded";
    engine.emplace(std::move(options));
    engine->LoadSceneFromText("menu.json", MenuScene(extra), "menu");
    manager = engine->Find("RouletteButton")->GetComponent<RouletteManager>();
    strip = engine->Find("Strip")->GetComponent<Roulette>();
    // Two steps are needed: a press after only one would find no loaded ad.
    Frame();  // first steps: the rewarded ad starts loading
    Frame();  // loaded
  }

  void Frame() { engine->Step(1.0f / 60); }
  // Includes one frame after the click, because the ad's reward and the new label text arrive in
  // that step. Each press therefore also takes 1/60 s off the countdown.
  void Press() {
    ASSERT_TRUE(engine->Press("RouletteButton"));
    Frame();
  }
  std::string Label() const { return engine->Find("RouletteButton/Label")->GetComponent<gloam::ui::Text>()->text; }
  std::size_t RewardedShows() const { return ads->shows().size(); }
  // Returns no value when nothing was ever saved, so a test can tell a missing cooldown from one
  // that is over.
  std::optional<DateTime> StoredEnd() const {
    if (!gloam::Prefs::HasKey(keys::TimeRoulette)) return std::nullopt;
    return DateTime::Parse(gloam::Prefs::GetString(keys::TimeRoulette));
  }

  // Declared before `peer`, whose callback reads it. It is atomic because the test can change the
  // time between requests while the peer is running.
  std::atomic<std::uint32_t> ntpSeconds{kSeconds2024};
  UdpPeer peer{[this](const std::string&) { return NtpReply(ntpSeconds, 0); }};
  SandboxAds* ads = nullptr;
  std::optional<gloam::Engine> engine;
  RouletteManager* manager = nullptr;
  Roulette* strip = nullptr;
};

// The manager starts blocked, and in that state it shows the label's own text from the scene.
// Frames alone neither start the countdown nor contact the time server.
TEST_F(RouletteManagerTest, TheLabelShowsTheDescriptionUntilTheFirstPress) {
  Open();
  EXPECT_EQ(Label(), kAbout);
  EXPECT_TRUE(manager->IsBlock());
  EXPECT_FALSE(manager->IsAdsFinished());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Label(), kAbout);
  EXPECT_TRUE(peer.requests().empty()) << "no fetch before a press";
}

// With nothing stored the check allows the spin, so one press both shows the ad and saves 02:00 as
// the end. The frame inside `Press` leaves 7199.98 s, shown as 1:59:59.
TEST_F(RouletteManagerTest, FirstPressEverShowsTheAdAndStartsTheCooldown) {
  Open();
  Press();
  ASSERT_EQ(RewardedShows(), 1u);
  EXPECT_EQ(ads->shows()[0].kind, SandboxAds::Kind::Rewarded);
  EXPECT_EQ(ads->shows()[0].adUnitId, "unit-rewarded");
  EXPECT_EQ(StoredEnd(), kNtpTime.AddHours(2));
  EXPECT_EQ(Label(), "1:59:59");
  EXPECT_FALSE(strip->IsPlaying()) << "the reward arms the roulette; the press does not spin it";
}

// Walks the full cycle of three presses: the first earns the reward, the second spends it on a
// spin, and the third finds the cooldown running. The reward is good for one spin only, as the
// flag is down again after the second press.
TEST_F(RouletteManagerTest, TheRewardArmsTheNextPressWhichSpinsAndTheOneAfterChecksAgain) {
  Open();
  Press();  // the sandbox ad is watched to the end; its notice comes in that frame
  EXPECT_TRUE(manager->IsAdsFinished());
  EXPECT_TRUE(engine->log().Contains("rewarded"));
  const auto& entries = engine->log().entries();
  // Looks for an entry whose whole text is "rewarded" and whose level is Error, which the plain
  // text search above does not tell.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const gloam::LogEntry& e) {
    return e.level == gloam::LogLevel::Error && e.text == "rewarded";
  }));

  // Counted before the armed press, so the following checks measure only what each later press
  // adds.
  const std::size_t fetches = peer.requests().size();
  Press();
  EXPECT_TRUE(strip->IsPlaying());
  EXPECT_FALSE(manager->IsAdsFinished());
  EXPECT_EQ(peer.requests().size(), fetches) << "the armed press does not ask the clock";

  const auto end = StoredEnd();
  Press();  // cooldown running: no ad, the end stays
  EXPECT_EQ(peer.requests().size(), fetches + 1);
  EXPECT_EQ(RewardedShows(), 1u);
  EXPECT_EQ(StoredEnd(), end);
  EXPECT_FALSE(manager->IsAdsFinished());
}

TEST_F(RouletteManagerTest, APressDuringTheCooldownShowsNoAdAndCountsDown) {
  Open();
  // The half second keeps the text away from a boundary: 3725.5 - 1/60 is still 1:2:5, while
  // exactly 3725 would already have dropped to 1:2:4 in the frame of the press.
  gloam::Prefs::SetString(keys::TimeRoulette, kNtpTime.AddSeconds(3725.5).ToStorageText());
  Press();
  EXPECT_EQ(RewardedShows(), 0u);
  EXPECT_EQ(StoredEnd(), kNtpTime.AddSeconds(3725.5));
  EXPECT_EQ(Label(), "1:2:5");
  engine->Step(1.0f);
  EXPECT_EQ(Label(), "1:2:4");
}

// One second minus 1/60 shows zero, and so does the 1 s step that overshoots by 1/60. From the
// next frame on the label is empty, not the description, because the manager is no longer blocked.
TEST_F(RouletteManagerTest, TheCountdownEndsWithZeroThenNothingAndTheNextPressShowsTheAdAgain) {
  Open();
  gloam::Prefs::SetString(keys::TimeRoulette, kNtpTime.AddSeconds(1).ToStorageText());
  Press();  // 1/60 s of the second gone
  EXPECT_EQ(Label(), "0:0:0");
  engine->Step(1.0f);  // runs out in this frame
  EXPECT_EQ(Label(), "0:0:0");
  Frame();
  EXPECT_EQ(Label(), "");
  Frame();
  EXPECT_EQ(Label(), "");

  // Game time does not move the peer's clock, so it is set by hand. Two seconds puts it strictly
  // past the stored end at one second, and the new cooldown runs from there to 02:00:02.
  ntpSeconds = kSeconds2024 + 2;
  Press();
  EXPECT_EQ(RewardedShows(), 1u);
  EXPECT_EQ(StoredEnd(), kNtpTime.AddSeconds(2).AddHours(2));
}

// Blocking changes only what the label shows: the stored end stays the same before and after.
TEST_F(RouletteManagerTest, BlockShowsTheDescriptionAndStopsTheCountdown) {
  Open();
  Press();
  ASSERT_EQ(Label(), "1:59:59");
  const auto end = StoredEnd();
  manager->Block(true);
  EXPECT_EQ(Label(), kAbout);
  engine->Step(5.0f);
  EXPECT_EQ(Label(), kAbout);
  EXPECT_EQ(StoredEnd(), end);

  manager->Block(false);
  EXPECT_EQ(Label(), kAbout) << "shown again at once";
  Frame();
  // Only hours and minutes are compared, so the test holds for any second within that minute.
  EXPECT_THAT(Label(), ::testing::StartsWith("1:59:"));
}

// Blocking does not take back a reward already earned. The press both spends it on the spin and
// lifts the block.
TEST_F(RouletteManagerTest, TheArmedSpinStaysWhileBlockedAndAPressStillSpins) {
  Open();
  Press();
  ASSERT_TRUE(manager->IsAdsFinished());
  manager->Block(true);
  Press();
  EXPECT_TRUE(strip->IsPlaying());
  EXPECT_FALSE(manager->IsBlock()) << "every press shows the countdown from then on";
}

// Saving the cooldown does not depend on the ad having been shown. The first press starts the two
// hours with no ad and no reward, so the second finds neither an armed spin nor a finished
// cooldown.
TEST_F(RouletteManagerTest, WithoutALoadedAdTheCooldownStartsAllTheSameAndNoSpinIsArmed) {
  Open();
  // Must come before `Init`, which replaces the ad already loaded by `Open` with a new request
  // that then finds nothing.
  ads->SetFill(false);
  engine->Find("Ads")->GetComponent<AdmobRewarded>()->Init();  // a new ad, which finds no fill
  Frame();
  Frame();
  Press();
  EXPECT_EQ(RewardedShows(), 0u);
  EXPECT_EQ(StoredEnd(), kNtpTime.AddHours(2));
  Frame();
  EXPECT_FALSE(manager->IsAdsFinished());
  Press();
  EXPECT_FALSE(strip->IsPlaying());
}

// Showing the ad is not enough to arm the spin; only the reward does that. The extra frame gives a
// late reward the chance to arrive before the flag is checked.
TEST_F(RouletteManagerTest, AnAdClosedBeforeTheRewardArmsNothing) {
  Open();
  ads->SetWatch(SandboxAds::Watch::ClosedEarly);
  Press();
  EXPECT_EQ(RewardedShows(), 1u);
  Frame();
  EXPECT_FALSE(manager->IsAdsFinished());
  EXPECT_FALSE(engine->log().Contains("rewarded"));
  Press();
  EXPECT_FALSE(strip->IsPlaying());
}

// An ad is used up by showing it, and neither the second call nor further frames load another.
// Only `Init` makes a new request, and it needs one frame before the ad can be shown.
TEST_F(RouletteManagerTest, TheRewardedAdShowsOncePerVisit) {
  Open();
  auto* placement = engine->Find("Ads")->GetComponent<AdmobRewarded>();
  placement->ShowRewardedAd();
  placement->ShowRewardedAd();
  EXPECT_EQ(RewardedShows(), 1u);
  for (int i = 0; i < 5; ++i) Frame();
  placement->ShowRewardedAd();
  EXPECT_EQ(RewardedShows(), 1u) << "nothing requests another one";
  EXPECT_EQ(ads->loadRequests().size(), 1u);
  placement->Init();
  Frame();
  placement->ShowRewardedAd();
  EXPECT_EQ(RewardedShows(), 2u);
}

// The reward is delivered in a later step, not inside `ShowRewardedAd`. The object is destroyed
// before that step, so two frames later nothing was sent and the manager is not armed.
TEST_F(RouletteManagerTest, ThePlacementLeavingTheSceneDropsAQueuedReward) {
  Open();
  engine->Find("Ads")->GetComponent<AdmobRewarded>()->ShowRewardedAd();
  engine->Destroy(engine->Find("Ads"));
  Frame();
  Frame();
  EXPECT_FALSE(manager->IsAdsFinished());
  EXPECT_EQ(ads->rewardsSent(), 0);
}

// The final reading takes 1/60 + 1 + 1 s off 7200 s. That leaves 7197.98 s, shown as 1:59:57,
// which it could not be if the manager had been counting on a different timer.
TEST_F(RouletteManagerTest, ItUsesTheTimerOfTheSceneWhenThereIsOne) {
  Open(nullptr, R"(,{"name": "Timer", "components": [{"type": "TimeRoulette"}]})");
  auto* timer = engine->Find("Timer")->GetComponent<TimeRoulette>();
  Press();
  ASSERT_EQ(StoredEnd(), kNtpTime.AddHours(2));
  engine->Step(1.0f);
  // The scene's timer was checked and saved, and the manager advanced it by
  // each frame (1/60 s and 1 s); this call adds the last frame's second again.
  EXPECT_EQ(timer->TimeLeft(), "1:59:57");
}

// The same address after the scene is loaded again shows that the timer belongs to the engine, not
// to the scene. Its loaded end and reference time therefore carry over from one visit to the next.
TEST_F(RouletteManagerTest, WithoutOneTheTimerIsSharedAndOutlivesTheScene) {
  Open();
  Press();
  auto& shared = engine->Shared<TimeRoulette>();
  EXPECT_FALSE(shared.IsCanContinue()) << "the manager saved through the shared timer";
  engine->LoadSceneFromText("menu.json", MenuScene(), "menu");
  Frame();
  EXPECT_EQ(&engine->Shared<TimeRoulette>(), &shared);
}

// --- a failed NTP fetch -------------------------------------------------------

TEST_F(RouletteManagerTest, AFailedFetchEndsThePressWithNoAdAndNoCooldown) {
  // Strict, so a retry would fail the test: one press makes one exchange. The expectation is set
  // before `Open`, which hands the transport to the engine.
  auto network = std::make_shared<::testing::StrictMock<gloam::testing::MockNetworkTransport>>();
  EXPECT_CALL(*network, UdpExchange("127.0.0.1", peer.port(), ::testing::_, std::chrono::milliseconds(3000)))
      .WillOnce(::testing::Throw(gloam::NetworkError("no reply within 3000 ms")));
  Open(network);
  Press();
  EXPECT_EQ(RewardedShows(), 0u);
  EXPECT_EQ(StoredEnd(), std::nullopt);
  // The network error does not leave the press: `Press` still succeeds and the message ends up in
  // the log. The block is already lifted by then, so the label follows the timer instead of
  // returning to the description.
  EXPECT_TRUE(engine->log().Contains("no reply within 3000 ms"));
  EXPECT_FALSE(manager->IsBlock());
  EXPECT_EQ(Label(), "") << "no end and no reference: nothing is left";
}

// Parsing fails before the fetch, so the peer sees no request. The press ends there, ahead of the
// ad and the save, which is why the text in the store is kept.
TEST_F(RouletteManagerTest, AStoredEndThatDoesNotParseEndsThePressAndIsKept) {
  Open();
  gloam::Prefs::SetString(keys::TimeRoulette, "soon");
  Press();
  EXPECT_EQ(RewardedShows(), 0u);
  EXPECT_EQ(gloam::Prefs::GetString(keys::TimeRoulette), "soon");
  EXPECT_TRUE(peer.requests().empty());
}

// --- scene data ---------------------------------------------------------------

TEST(RouletteManagerScene, MissingReferencesAreLoadErrorsNamingTheField) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type": "RouletteManager", "fields": {"admobRewarded": "Ads", "textRoulette": "L"}})", "roulette:"},
      {R"({"type": "RouletteManager", "fields": {"roulette": "S", "textRoulette": "L"}})", "admobRewarded:"},
      {R"({"type": "RouletteManager", "fields": {"roulette": "S", "admobRewarded": "Ads"}})", "textRoulette:"},
      {R"({"type": "AdmobRewarded"})", "rouletteManager:"},
  };
  for (const auto& [component, field] : cases) {
    // A new engine for each case keeps a scene that failed to load from affecting the next one.
    gloam::Engine engine{gloam::EngineOptions{}};
    const std::string scene = R"({"objects": [
      {"name": "S", "components": [{"type": "Roulette", "fields": {"pointOfStart": "S", "items": [{"template": "T"}]}}]},
      {"name": "L", "components": [{"type": "UI::Text"}]},
      {"name": "Ads", "components": [{"type": "AdmobRewarded", "fields": {"rouletteManager": "M"}}]},
      {"name": "M", "components": [{"type": "RouletteManager", "fields": {
        "roulette": "S", "admobRewarded": "Ads", "textRoulette": "L"}}]},
      {"name": "X", "components": [)" + component + R"(]}],
      "templates": [{"name": "T"}]})";
    try {
      engine.LoadSceneFromText("bad.json", scene);
      // Reached only if the load succeeds, so a reference that stops being required fails the test
      // instead of passing unnoticed.
      ADD_FAILURE() << component << " loaded";
    } catch (const gloam::SceneLoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr("bad.json")) << component;
      EXPECT_THAT(e.what(), HasSubstr(field)) << component;
    }
  }
}

}  // namespace
