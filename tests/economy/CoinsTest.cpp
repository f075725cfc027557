/*
 * Runs a Coins component inside an engine and checks its balance, label and animation against the
 * stored entry it loads from. A test seeds the "coins" entry, loads a one-object scene and takes a
 * step, because the balance is read on the first step and not while the scene loads. After that
 * the component works on its own copy: adds and removes change that copy at once, while the stored
 * entry catches up on pause, resume and quit. Tests that look for a new animation play must first
 * let the one started by loading run out.
 */
#include <gloamrest/economy/Coins.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/EventManager.h>

using GUIScripts::Coins;

namespace {

// The match's balance with its label and a half-second change animation.
constexpr const char* kScene = R"({
  "assets": {"animations": [{"name": "Bump", "length": 0.5}]},
  "objects": [
    {"name": "coinsCountText", "components": [
      {"type": "UI::Text"},
      {"type": "ClipPlayer", "fields": {"clip": "Bump"}},
      {"type": "GUIScripts::Coins", "fields": {"Text": "coinsCountText", "animText": "coinsCountText"}}]}]})";

class CoinsTest : public ::testing::Test {
protected:
  // The scene after the balance's first step, with `stored` under "coins" (none: absent).
  Coins& Start(std::optional<std::int32_t> stored) {
    // With no value given the entry is left alone and not deleted, so a test can plant its own
    // entry first and then call Start(std::nullopt) to load it. A later call loads the scene anew,
    // so use the reference from the latest call.
    if (stored) SecurePrefs::SetInt(keys::Coins, *stored);
    engine.LoadSceneFromText("coins.json", kScene);
    engine.Step(0.02f);
    return *engine.Find("coinsCountText")->GetComponent<Coins>();
  }
  std::string Label() { return engine.Find("coinsCountText")->GetComponent<gloam::ui::Text>()->text; }
  gloam::ClipPlayer& Anim() { return *engine.Find("coinsCountText")->GetComponent<gloam::ClipPlayer>(); }
  // Lets the animation end, so that a new play can be seen.
  void SettleAnimation() { engine.Step(1.0f); }

  gloam::Engine engine;
};

TEST_F(CoinsTest, LoadsShowsAndAnimatesOnceWhenCreated) {
  Coins& coins = Start(42);
  EXPECT_EQ(coins.getCoins(), 42);
  EXPECT_EQ(Label(), "42");
  // One 0.02 s step has passed of a 0.5 s clip, so a play started by loading is still running
  // here.
  EXPECT_TRUE(Anim().isPlaying());
}

TEST_F(CoinsTest, AnAbsentOrUnreadableBalanceLoadsAsZero) {
  EXPECT_EQ(Start(std::nullopt).getCoins(), 0);
  // Written through the plain Prefs under the hashed name, which skips the encoding SecurePrefs
  // applies, so the entry exists but cannot be read as a number.
  gloam::Prefs::SetString(SecurePrefs::HashedName(keys::Coins), "edited by hand");
  EXPECT_EQ(Start(std::nullopt).getCoins(), 0);
}

TEST_F(CoinsTest, AddCoinReachesTheCapExactlyAndRefusesPassingItAsAWhole) {
  struct Case {
    std::int32_t balance;
    int count;
    std::int32_t after;
    bool shown;
  };
  // The sum decides: 999,999,999 + 2 would be 1,000,000,001, so the whole add is refused and not
  // cut down to the one coin that fits. Adding 0 is accepted and still refreshes the label and
  // animation.
  for (const Case c : {Case{999'999'999, 1, 1'000'000'000, true}, Case{999'999'999, 2, 999'999'999, false},
                       Case{0, 1'000'000'000, 1'000'000'000, true}, Case{5, 0, 5, true},
                       Case{5, -5, 5, false},  // a negative add would be a removal
                       Case{1'000'000'000, 1, 1'000'000'000, false}}) {
    SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.count));
    Coins& coins = Start(c.balance);
    SettleAnimation();
    // The marker tells a refused add from an accepted add of 0, since both leave the same balance
    // but only the accepted one rewrites the label.
    engine.Find("coinsCountText")->GetComponent<gloam::ui::Text>()->text = "untouched";
    coins.AddCoin(c.count);
    EXPECT_EQ(coins.getCoins(), c.after);
    EXPECT_EQ(Label(), c.shown ? std::to_string(c.after) : "untouched");
    EXPECT_EQ(Anim().isPlaying(), c.shown);
  }
}

TEST_F(CoinsTest, RemoveStopsAtZero) {
  struct Case {
    std::int32_t balance;
    int count;
    std::int32_t after;
  };
  // Removing 8 from 7 is refused outright and leaves 7; it does not clamp to 0.
  for (const Case c : {Case{7, 7, 0}, Case{7, 8, 7}, Case{0, 0, 0}, Case{7, -1, 7}}) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.count));
    Coins& coins = Start(c.balance);
    coins.Remove(c.count);
    EXPECT_EQ(coins.getCoins(), c.after);
  }
}

TEST_F(CoinsTest, GiveCoinsAddsOneOrTwoAndShowsEvenAtTheCap) {
  Coins& coins = Start(10);
  // The award may differ from call to call, so twenty rounds check the range and not a fixed sum.
  for (int i = 0; i < 20; ++i) {
    const std::int32_t before = coins.getCoins();
    coins.GiveCoins();
    EXPECT_GE(coins.getCoins() - before, 1);
    EXPECT_LE(coins.getCoins() - before, 2);
  }
  Coins& full = Start(1'000'000'000);
  SettleAnimation();
  engine.Find("coinsCountText")->GetComponent<gloam::ui::Text>()->text = "";
  full.GiveCoins();
  EXPECT_EQ(full.getCoins(), 1'000'000'000);
  EXPECT_EQ(Label(), "1000000000");
  EXPECT_TRUE(Anim().isPlaying());
}

TEST_F(CoinsTest, TheHubsGiveCoinsEventPaysUntilTheBalanceIsDestroyed) {
  Coins& coins = Start(0);
  other::EventManager::GiveCoins();
  EXPECT_GT(coins.getCoins(), 0);
  engine.Destroy(engine.Find("coinsCountText"));
  // The event is static and outlives the component, so a handler left subscribed would call into a
  // destroyed object.
  EXPECT_EQ(other::EventManager::GiveCoinsEvent.size(), 0u);
}

TEST_F(CoinsTest, TheBalanceIsStoredOnlyOnQuitAndPause) {
  Coins& coins = Start(100);
  coins.AddCoin(5);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100) << "a change alone is not saved";
  engine.Pause(true);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 105);
  coins.AddCoin(5);
  engine.Pause(false);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 110) << "resuming saves too";
  coins.AddCoin(5);
  engine.Quit();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 115);
}

TEST_F(CoinsTest, LeavingTheSceneDoesNotSave) {
  Coins& coins = Start(100);
  coins.AddCoin(5);
  // Loading another scene discards the component without a save, so the five added coins are lost
  // and 100 stays stored.
  engine.LoadSceneFromText("empty.json", R"({"objects": []})");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
}

TEST_F(CoinsTest, APauseBeforeTheFirstStepDoesNotWriteAnUnloadedZero) {
  SecurePrefs::SetInt(keys::Coins, 250);
  engine.LoadSceneFromText("coins.json", kScene);
  // No step has run, so the component has not read the 250 yet. Saving its own count now would
  // overwrite the player's balance with zero.
  engine.Pause(true);
  engine.Quit();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 250);
}

}  // namespace
