/*
 * Checks the running score, the stored best, the lifetime kill count and the milestone banners
 * that pay coins. A test stores its starting values through Load, which runs one frame, so the
 * score stands at 1 before the test body goes on. From there frames add points, raised kill events
 * add to the count, and button presses reach the score's methods through the scene's onClick data.
 * Milestones are looked at once per frame, after the kills raised since the last one, so it
 * matters whether a step comes between two kills. The last suite loads broken scenes and expects
 * an error that names the cause.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/economy/Coins.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include <gloamrest/match/Score.h>

namespace {

using GUIScripts::score;
using other::EventManager;

// The score writes to the text on its own object and uses BannerText twice, once as the object to
// show and once as the text to fill. The Pause buttons differ just in their argument: none, true
// or false.
constexpr const char* kScene = R"({"objects": [
  {"name": "Score", "components": [{"type": "UI::Text"}, {"type": "GUIScripts::score", "fields": {
    "achievementsBackground": "Canvas/Banner", "achievementsTextObject": "Canvas/BannerText",
    "achievementsText": "Canvas/BannerText", "coins": "Coins"}}]},
  {"name": "Coins", "components": [{"type": "UI::Text"}, {"type": "ClipPlayer"},
    {"type": "GUIScripts::Coins", "fields": {"Text": "Coins", "animText": "Coins"}}]},
  {"name": "Canvas", "children": [
    {"name": "Banner", "active": false},
    {"name": "BannerText", "active": false, "components": [{"type": "UI::Text"}]},
    {"name": "Save", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "SaveScore"}]}}]},
    {"name": "Reset", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "ResetScore"}]}}]},
    {"name": "Again", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "AgainKey"}]}}]},
    {"name": "StartAgain", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "StartAgain"}]}}]},
    {"name": "Pause", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "Pause"}]}}]},
    {"name": "PauseOn", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "Pause", "argument": true}]}}]},
    {"name": "PauseOff", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Score", "component": "GUIScripts::score", "method": "Pause", "argument": false}]}}]}]}
]})";

class ScoreTest : public ::testing::Test {
protected:
  // The score listens to static events and the match state is static too, so these are put back
  // before the engine exists.
  void SetUp() override {
    EventManager::isAllBlock = false;
    AI::PlayerController::Hp = 1;
    AI::PlayerController::isDead = false;
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
  }
  // Stores what the test needs first, then loads and runs the first frame.
  void Load(std::int32_t best = 0, std::int32_t kills = 0, const std::string& scene = kScene) {
    // Zero means that the key is left absent, not stored as 0; the tests that use HasKey depend on
    // this difference.
    if (best) gloam::Prefs::SetInt(keys::Score, best);
    if (kills) gloam::Prefs::SetInt(keys::CountZombie, kills);
    engine->LoadSceneFromText("score.json", scene);
    engine->Step(kFrame);
  }
  // The test scene with the score's ceiling set in its data.
  static std::string WithCeiling(std::int32_t ceiling) {
    // Swaps the first "coins" field, which belongs to the score, for itself plus the ceiling, so
    // 12 gives "coins": "Coins", "maxValue": 12. The spacing in kScene must match the searched
    // text, since a failed find makes replace throw std::out_of_range.
    std::string scene = kScene;
    const std::string field = R"("coins": "Coins")";
    scene.replace(scene.find(field), field.size(), field + R"(, "maxValue": )" + std::to_string(ceiling));
    return scene;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(kFrame);
  }
  // Measures game time, which does not move at time scale zero; a test that freezes the game has
  // to use Frames instead.
  void Run(double seconds) {
    const double end = engine->time() + seconds;
    while (engine->time() < end - 1e-6) engine->Step(kFrame);
  }
  // Raises the kills with no step between them, so the next frame sees their sum and none of the
  // values passed on the way.
  void Kills(int n) {
    for (int i = 0; i < n; ++i) EventManager::KillZombie();
  }
  score& Score() { return *engine->Find("Score")->GetComponent<score>(); }
  const std::string& Shown() { return engine->Find("Score")->GetComponent<gloam::ui::Text>()->text; }
  // True when both parts are shown. A false result therefore says that at least one of them is
  // hidden, not that both are.
  bool Banner() { return engine->Find("Canvas/Banner")->activeSelf() && engine->Find("Canvas/BannerText")->activeSelf(); }
  const std::string& BannerText() { return engine->Find("Canvas/BannerText")->GetComponent<gloam::ui::Text>()->text; }
  std::int32_t Balance() { return engine->Find("Coins")->GetComponent<GUIScripts::Coins>()->getCoins(); }
  // The lifetime count as SaveScore stores it.
  std::int32_t StoredKills() {
    // This is a real save: when the score beats the best, it also stores the best and sets the
    // score to zero. Check the score before calling it.
    Score().SaveScore();
    return gloam::Prefs::GetInt(keys::CountZombie);
  }

  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<gloam::Engine> engine;
};

TEST_F(ScoreTest, StartsFromZeroWithTheStoredBestAndShowsTenDigits) {
  Load(1234, 7);
  EXPECT_EQ(Score().getBestScore(), 1234);
  EXPECT_EQ(Score().getCurrentScore(), 1) << "the first frame already counts";
  EXPECT_EQ(Shown(), "0000000001");
  // One point from the frame in Load and 41 from here make 42, padded with zeros to ten digits.
  Frames(41);
  EXPECT_EQ(Shown(), "0000000042");
  EXPECT_EQ(StoredKills(), 7);
}

TEST_F(ScoreTest, AbsentKeysReadZero) {
  Load();
  EXPECT_EQ(Score().getBestScore(), 0);
  EXPECT_EQ(StoredKills(), 0);
}

// The two numbers are equal in every row because points are counted per frame; a score based on
// elapsed time would give the same result at each rate.
struct Rate {
  int fps;
  int perSecond;
};

class ScoreRate : public ScoreTest, public ::testing::WithParamInterface<Rate> {};

TEST_P(ScoreRate, GrowsOnePointPerFrame) {
  Load();
  const std::int32_t before = Score().getCurrentScore();
  // The step length follows the rate, so each case covers one second of game time in a different
  // number of frames.
  const float dt = 1.0f / static_cast<float>(GetParam().fps);
  for (int i = 0; i < GetParam().fps; ++i) engine->Step(dt);
  EXPECT_EQ(Score().getCurrentScore() - before, GetParam().perSecond);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ScoreRate, ::testing::Values(Rate{60, 60}, Rate{30, 30}, Rate{120, 120}));

TEST_F(ScoreTest, DeathStopsTheScoreAndTheTextHolds) {
  Load();
  Frames(9);
  EventManager::Death();
  EXPECT_TRUE(Score().isPaused);
  // A copy is needed because Shown returns a reference to the live text, which would be compared
  // with itself.
  const std::string text = Shown();
  Frames(30);
  EXPECT_EQ(Shown(), text);
  // One point from Load and nine frames before the death; the 30 frames after it add nothing.
  EXPECT_EQ(Score().getCurrentScore(), 10);
}

struct Resume {
  const char* name;
  const char* button;
  bool saves;  // StartAgain saves, and a new best starts the score over
};

class ScoreResume : public ScoreTest, public ::testing::WithParamInterface<Resume> {};

// The score is 1 when death stops it. AgainKey and PauseFalse go on from there to 1 + 5 = 6, while
// StartAgain saves 1 as a new best over 0, starts from zero and reaches 5.
TEST_P(ScoreResume, AButtonLetsTheScoreGrowAgain) {
  Load();
  EventManager::Death();
  Frames(5);
  const std::int32_t paused = Score().getCurrentScore();
  ASSERT_TRUE(engine->Press(std::string("Canvas/") + GetParam().button));
  EXPECT_FALSE(Score().isPaused);
  Frames(5);
  EXPECT_EQ(Score().getCurrentScore(), (GetParam().saves ? 0 : paused) + 5);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ScoreResume,
                         ::testing::Values(Resume{"AgainKey", "Again", false},
                                           Resume{"StartAgain", "StartAgain", true},
                                           Resume{"PauseFalse", "PauseOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreTest, PauseButtonsPickTheirOverload) {
  Load();
  engine->Press("Canvas/PauseOn");
  EXPECT_TRUE(Score().isPaused);
  engine->Press("Canvas/PauseOff");
  EXPECT_FALSE(Score().isPaused);
  // Pressed after PauseOff has cleared the flag, so the true value that follows must come from the
  // method without an argument.
  engine->Press("Canvas/Pause");
  EXPECT_TRUE(Score().isPaused);
}

TEST_F(ScoreTest, StartAgainAlsoSaves) {
  Load(5);
  Frames(9);
  // No frame runs before the save, so the three kills must be counted in the event handler itself.
  Kills(3);
  engine->Press("Canvas/StartAgain");
  // The score is 1 + 9 = 10, which beats the stored 5, so it becomes the best and the score goes
  // back to zero.
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 10);
  EXPECT_EQ(gloam::Prefs::GetInt(keys::CountZombie), 3);
  EXPECT_EQ(Score().getCurrentScore(), 0);
}

TEST_F(ScoreTest, TheCeilingIsOneThousandMillionUnlessSceneDataSetsIt) {
  Load();
  EXPECT_EQ(Score().maxValue, 1000000000);
  EXPECT_EQ(score::kMaxValue, 1000000000);
}

struct CeilingCase {
  std::int32_t ceiling;
  const char* shown;  // the text once the ceiling is reached
};

class ScoreCeiling : public ScoreTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(ScoreCeiling, StopsAtTheCeilingAndTheTextStopsChanging) {
  const std::int32_t ceiling = GetParam().ceiling;
  Load(0, 0, WithCeiling(ceiling));  // the first frame counts one
  // Brings the score to one below the ceiling: for 12, the frame in Load and ten more make 11. For
  // a ceiling of 1 the count is -1 and the loop does not run, which is why the next check uses
  // max(ceiling - 1, 1).
  Frames(ceiling - 2);
  EXPECT_EQ(Score().getCurrentScore(), std::max(ceiling - 1, 1));
  Frames(1);
  EXPECT_EQ(Score().getCurrentScore(), ceiling);
  EXPECT_EQ(Shown(), GetParam().shown);
  Frames(10);
  EXPECT_EQ(Score().getCurrentScore(), ceiling);
  EXPECT_EQ(Shown(), GetParam().shown);
  engine->Press("Canvas/Reset");
  // Five frames more than a score starting from zero needs, so a limit that was lost in the reset
  // would show.
  Frames(ceiling + 5);
  EXPECT_EQ(Score().getCurrentScore(), ceiling) << "a score started over stops at the same ceiling";
}

INSTANTIATE_TEST_SUITE_P(Table, ScoreCeiling,
                         ::testing::Values(CeilingCase{1, "0000000001"}, CeilingCase{2, "0000000002"},
                                           CeilingCase{12, "0000000012"}),
                         [](const auto& info) { return std::to_string(info.param.ceiling); });

// The kill count that triggers the banner, the banner's text, and the coins paid from a balance of
// zero.
struct MilestoneCase {
  std::int32_t kills;
  const char* banner;
  std::int32_t coins;
};

class ScoreMilestone : public ScoreTest, public ::testing::WithParamInterface<MilestoneCase> {};

TEST_P(ScoreMilestone, TheKillReachingItShowsTheBannerAndPays) {
  // Starts one kill short, and the frames that follow show that the count before a milestone pays
  // nothing.
  Load(0, GetParam().kills - 1);
  Frames(3);
  EXPECT_FALSE(Banner());
  EXPECT_EQ(Balance(), 0);
  Kills(1);
  Frames(1);
  EXPECT_TRUE(Banner());
  EXPECT_EQ(BannerText(), GetParam().banner);
  EXPECT_EQ(Balance(), GetParam().coins);
  Frames(5);
  EXPECT_EQ(Balance(), GetParam().coins) << "paid once";
  // Reaching a milestone moves the count one past it, so the following frames no longer match and
  // do not pay again. For 50: 49 stored, one kill makes 50, the frame pays 3 coins and leaves 51.
  EXPECT_EQ(StoredKills(), GetParam().kills + 1) << "the extra one stays in the lifetime count";
}

INSTANTIATE_TEST_SUITE_P(Table, ScoreMilestone,
                         ::testing::Values(MilestoneCase{50, "kill 50 enemy", 3}, MilestoneCase{100, "kill 100 enemy", 7},
                                           MilestoneCase{250, "kill 250 enemy", 10},
                                           MilestoneCase{500, "kill 500 enemy", 25},
                                           MilestoneCase{1000, "kill 1000 enemy", 50},
                                           MilestoneCase{2500, "kill 2500 enemy", 75},
                                           MilestoneCase{5000, "kill 5000 enemy", 100}),
                         [](const auto& info) { return std::to_string(info.param.kills); });

TEST_F(ScoreTest, AStoredCountAtAMilestoneFiresOnTheFirstFrame) {
  // The frame inside Load compares the stored 50 before a kill is raised, so the banner and the 3
  // coins are there at once.
  Load(0, 50);
  EXPECT_TRUE(Banner());
  EXPECT_EQ(Balance(), 3);
}

TEST_F(ScoreTest, TwoKillsInOneFrameCanPassAMilestoneUnpaid) {
  Load(0, 49);
  // The count goes from 49 to 51 before a frame looks at it. The milestone needs an exact match,
  // so 50 is not seen, and no extra one is added to the count.
  Kills(2);
  Frames(3);
  EXPECT_FALSE(Banner());
  EXPECT_EQ(Balance(), 0);
  EXPECT_EQ(StoredKills(), 51);
}

TEST_F(ScoreTest, TheBannerHidesTwoSecondsLater) {
  Load(0, 49);
  Kills(1);
  Frames(1);
  ASSERT_TRUE(Banner());
  // Together with the 0.1 below this brackets the two-second timer: still shown at 1.95, gone by
  // 2.05.
  Run(1.95);
  EXPECT_TRUE(Banner());
  Run(0.1);
  EXPECT_FALSE(Banner());
}

TEST_F(ScoreTest, CloseMilestonesShareTheBannerHiddenAfterTheFirst) {
  Load(0, 49);
  Kills(1);
  Frames(1);
  Run(1);
  // The first milestone left the count at 51. All 49 kills come before the next frame, which
  // therefore sees 100.
  Kills(48);  // 51 -> 99, then the hundredth
  Kills(1);
  Frames(1);
  EXPECT_EQ(BannerText(), "kill 100 enemy");
  // 3 coins for the fiftieth kill and 7 for the hundredth.
  EXPECT_EQ(Balance(), 10);
  // A little over two seconds after the first banner but about one after the second, so a timer
  // restarted by the second would still show it here.
  Run(1.05);
  EXPECT_FALSE(Banner()) << "the first banner's timer hides the shared banner";
}

TEST_F(ScoreTest, MilestonesCountWhilePausedAndTheBannerWaitsInGameTime) {
  Load(0, 99);
  // Death pauses the score, yet the kill after it still takes the count from 99 to 100 and pays.
  EventManager::Death();
  Kills(1);
  Frames(1);
  EXPECT_TRUE(Banner());
  EXPECT_EQ(Balance(), 7);
  engine->SetTimeScale(0);
  // 300 frames of 1/60 are five real seconds, more than the banner's two, but at time scale zero
  // its timer does not advance.
  Frames(300);
  EXPECT_TRUE(Banner());
}

struct SaveCase {
  const char* name;
  std::int32_t best;
  // Includes the frame that Load runs, so it equals the score at the moment of saving.
  int frames;
  std::int32_t storedBest;
  std::int32_t scoreAfter;
};

class ScoreSave : public ScoreTest, public ::testing::WithParamInterface<SaveCase> {};

// Kills are stored in each case, whether or not the score is a new best. Four kills stay far from
// the first milestone, so no extra one is added to the count.
TEST_P(ScoreSave, StoresANewBestAndAlwaysTheKillCount) {
  const SaveCase& c = GetParam();
  Load(c.best);
  Frames(c.frames - 1);
  Kills(4);
  EventManager::Death();  // hold the score still
  engine->Press("Canvas/Save");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), c.storedBest);
  EXPECT_EQ(Score().getBestScore(), c.storedBest);
  EXPECT_EQ(Score().getCurrentScore(), c.scoreAfter);
  EXPECT_EQ(gloam::Prefs::GetInt(keys::CountZombie), 4);
}

// A best has to be beaten, not just equalled: 10 against 5 is stored and resets the score, while
// 10 against 10 leaves the score at 10.
INSTANTIATE_TEST_SUITE_P(Cases, ScoreSave,
                         ::testing::Values(SaveCase{"NewBest", 5, 10, 10, 0}, SaveCase{"BelowBest", 50, 10, 50, 10},
                                           SaveCase{"EqualToBest", 10, 10, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreTest, ResetWithANewBestStoresItAndStartsOver) {
  Load(5);
  Frames(9);
  Kills(2);
  EventManager::Death();
  engine->Press("Canvas/Reset");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 10);
  EXPECT_EQ(Score().getBestScore(), 10);
  EXPECT_EQ(Score().getCurrentScore(), 0);
  // No frame runs after the press, so the reset must write the text itself.
  EXPECT_EQ(Shown(), "0000000000");
  EXPECT_FALSE(gloam::Prefs::HasKey(keys::CountZombie)) << "reset does not store the kill count";
}

TEST_F(ScoreTest, ResetBelowTheBestStoresNothing) {
  Load(50);
  Frames(9);
  Kills(2);
  engine->Press("Canvas/Reset");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 50);
  // The score of 10 does not beat 50, yet it still goes back to zero; for a reset, the best
  // decides just what is stored.
  EXPECT_EQ(Score().getCurrentScore(), 0);
  EXPECT_EQ(Shown(), "0000000000");
  EXPECT_FALSE(gloam::Prefs::HasKey(keys::CountZombie));
}

TEST_F(ScoreTest, KillsReachTheStoreOnlyThroughSaveScore) {
  Load();
  Kills(6);
  Frames(2);
  // Pausing and quitting the engine are the moments when a save might be expected, and neither one
  // writes the score or the kills.
  engine->Pause(true);
  engine->Pause(false);
  engine->Quit();
  EXPECT_FALSE(gloam::Prefs::HasKey(keys::CountZombie));
  EXPECT_FALSE(gloam::Prefs::HasKey(keys::Score));
}

TEST_F(ScoreTest, UnsubscribesWhenDestroyed) {
  Load();
  // Counted after loading and compared as a difference, so other subscribers in the scene would
  // not disturb the check.
  const std::size_t death = EventManager::DeathEvent.size();
  const std::size_t kill = EventManager::KillZombieEvent.size();
  engine->Destroy(engine->Find("Score"));
  EXPECT_EQ(EventManager::DeathEvent.size(), death - 1);
  EXPECT_EQ(EventManager::KillZombieEvent.size(), kill - 1);
}

struct BadScore {
  const char* name;
  const char* scene;
  // A part of the expected error text, not the whole, so the wording around it may change.
  const char* message;
};

// Uses no ScoreTest fixture, because the load is expected to fail before there is a score to run.
class ScoreSceneData : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreSceneData, RejectsAScoreThatCannotShowOrPay) {
  gloam::Engine engine{gloam::EngineOptions{}};
  try {
    engine.LoadSceneFromText("score.json", GetParam().scene);
    // Reached when the broken scene loads without an error. FAIL returns from the test at once,
    // and an exception of another type is not caught here, so it fails the test as well.
    FAIL() << "loaded";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Each scene breaks one rule and is otherwise complete, so the error can be tied to its cause: no
// text on the score's own object, a coins object without the Coins component, no banner fields,
// and a ceiling of 0 where 1 is the lowest allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreSceneData,
    ::testing::Values(
        BadScore{"NoOwnText", R"({"objects": [
          {"name": "Score", "components": [{"type": "GUIScripts::score", "fields": {
            "achievementsBackground": "B", "achievementsTextObject": "T", "achievementsText": "T", "coins": "C"}}]},
          {"name": "B"}, {"name": "T", "components": [{"type": "UI::Text"}]},
          {"name": "C", "components": [{"type": "GUIScripts::Coins"}]}]})",
                 "text widget"},
        BadScore{"CoinsWithoutCoins", R"({"objects": [
          {"name": "Score", "components": [{"type": "UI::Text"}, {"type": "GUIScripts::score", "fields": {
            "achievementsBackground": "B", "achievementsTextObject": "T", "achievementsText": "T", "coins": "C"}}]},
          {"name": "B"}, {"name": "T", "components": [{"type": "UI::Text"}]}, {"name": "C"}]})",
                 "GUIScripts::Coins"},
        BadScore{"NoBanner", R"({"objects": [
          {"name": "Score", "components": [{"type": "UI::Text"}, {"type": "GUIScripts::score", "fields": {"coins": "C"}}]},
          {"name": "C", "components": [{"type": "GUIScripts::Coins"}]}]})",
                 "banner"},
        BadScore{"CeilingBelowOne", R"({"objects": [
          {"name": "Score", "components": [{"type": "UI::Text"}, {"type": "GUIScripts::score", "fields": {
            "achievementsBackground": "B", "achievementsTextObject": "T", "achievementsText": "T", "coins": "C",
            "maxValue": 0}}]},
          {"name": "B"}, {"name": "T", "components": [{"type": "UI::Text"}]},
          {"name": "C", "components": [{"type": "GUIScripts::Coins"}]}]})",
                 "maxValue"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
