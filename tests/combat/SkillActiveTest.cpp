/*
 * Plays a skill button with mouse presses and frame steps, counting the hub events that each
 * gesture raises. A long press shows three choices; lifting the finger over one selects it, and
 * lifting it elsewhere fires the current skill if its stock and timing allow. Open stores the
 * stocks, loads the scene and sets `skills`, so it comes before any gesture that relies on given
 * stocks. Stocks are spent in memory and reach the store on a pause, resume or quit notice, while
 * the waits, the shield and the wind bar run on game time.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/combat/SkillActive.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/match/EventManager.h>
#include "combat/HubEar.h"

using combattest::HubEar;
using ::testing::HasSubstr;

namespace {

// The skill button at the bottom left, its three choices stacked above it
// (hidden until a long press), the wind bar and its button to the right.
constexpr const char* kScene = R"({
  "assets": {"sprites": ["handIcon", "shieldIcon", "spearsIcon"],
             "animations": [{"name": "spearsAttack", "length": 1}]},
  "objects": [
    {"name": "Hands", "components": [{"type": "Animator"}]},
    {"name": "Spears", "components": [{"type": "ClipPlayer", "fields": {"clip": "spearsAttack"}}]},
    {"name": "ShieldPanel", "active": false, "components": [{"type": "Animator"}]},
    {"name": "Canvas", "children": [
      {"name": "Count", "components": [{"type": "UI::Text"}]},
      {"name": "Current", "components": [{"type": "UI::Image", "fields": {"sprite": "handIcon"}}]},
      {"name": "WindBar", "components": [{"type": "UI::Image", "fields": {"fillAmount": 0.5}}]},
      {"name": "SkillButton", "components": [
        {"type": "UI::Rect", "fields": {"x": 0, "y": 0, "width": 100, "height": 100}},
        {"type": "GUIScripts::SkillActive", "fields": {
          "textCount": "Canvas/Count", "currentImage": "Canvas/Current",
          "skillsImage": ["handIcon", "shieldIcon", "spearsIcon"],
          "spearsAnim": "Spears", "ShieldPanel": "ShieldPanel", "ShieldAnim": "ShieldPanel",
          "hands": "Hands", "wildReload": "Canvas/WindBar",
          "bHand": "Canvas/SkillHand", "bShield": "Canvas/SkillShield", "bSpears": "Canvas/SkillSpears"}}]},
      {"name": "SkillHand", "active": false, "components": [
        {"type": "UI::Rect", "fields": {"x": 0, "y": 100, "width": 100, "height": 50}}]},
      {"name": "SkillShield", "active": false, "components": [
        {"type": "UI::Rect", "fields": {"x": 0, "y": 150, "width": 100, "height": 50}}]},
      {"name": "SkillSpears", "active": false, "components": [
        {"type": "UI::Rect", "fields": {"x": 0, "y": 200, "width": 100, "height": 50}}]},
      {"name": "WindButton", "components": [
        {"type": "UI::Rect", "fields": {"x": 500, "y": 0, "width": 100, "height": 100}},
        {"type": "UI::Button", "fields": {"onClick": [
          {"target": "Canvas/SkillButton", "component": "GUIScripts::SkillActive", "method": "ButtonWind"}]}}]}]}
  ]})";

struct Point {
  float x, y;
};
// Each point but the last is the centre of a rectangle in the scene: the shield choice covers y
// 150 to 200, so its centre is 175. kNowhere lies outside them all. Move a rectangle in kScene and
// its point must move too.
constexpr Point kButton{50, 50};
constexpr Point kHandChoice{50, 125};
constexpr Point kShieldChoice{50, 175};
constexpr Point kSpearsChoice{50, 225};
constexpr Point kNowhere{1000, 800};

class SkillActiveTest : public ::testing::Test {
protected:
  static constexpr float kFrame = 1.0f / 60;

  void SetUp() override {
    // The flag is static, so a value set by an earlier test would carry over into this one.
    other::EventManager::isAllBlock = false;
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    // HandsAll counts entries in the animator's list of changes, so the engine has to keep that
    // list from the start.
    engine->KeepAnimatorChanges(true);
  }
  // Members are destroyed in reverse order, which would unsubscribe the ears before the engine
  // goes. Resetting here tears the scene down while they still listen, and leaves `skills`
  // dangling from then on.
  void TearDown() override { engine.reset(); }

  // Stores the stocks as the shop would have, then opens the game scene.
  void Open(int handsStock, int shieldsStock, int spearsStock) {
    // Written before the scene loads, because the component takes its stocks from the store when
    // it starts.
    SecurePrefs::SetInt(keys::Hands, handsStock);
    SecurePrefs::SetInt(keys::Shields, shieldsStock);
    SecurePrefs::SetInt(keys::Spears, spearsStock);
    engine->LoadSceneFromText("skills.json", kScene);
    engine->Step(kFrame);
    // Owned by the scene and null until Open has run. A test that loads the scene itself must not
    // use it.
    skills = engine->Find("Canvas/SkillButton")->GetComponent<GUIScripts::SkillActive>();
  }

  // Steps whole frames, rounding a part frame up: 0.1 s is 6 frames and 0.12 s is 8. The margin of
  // 1e-4 absorbs the rounding error of the summed floats, which could otherwise add a frame.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine->Step(kFrame);
  }
  // Presses the skill button, keeps the finger down for `hold` seconds of
  // frames, and lifts it over `to`.
  void PressAndRelease(float hold, Point to) {
    // The press gets a frame of its own before `hold` starts, so even a hold of 0 has the finger
    // down for one frame and up on the next.
    engine->input().PressMouse(kButton.x, kButton.y);
    engine->Step(kFrame);
    Run(hold);
    engine->input().ReleaseMouse(to.x, to.y);
    engine->Step(kFrame);
  }
  void Tap() { PressAndRelease(0, kButton); }
  // Half a second is well past the 0.2 s delay, so the choices are open when the finger lifts over
  // one.
  void Pick(Point choice) { PressAndRelease(0.5f, choice); }

  const std::string& Count() const { return engine->Find("Canvas/Count")->GetComponent<gloam::ui::Text>()->text; }
  const std::string& Picture() const {
    return engine->Find("Canvas/Current")->GetComponent<gloam::ui::Image>()->sprite->name;
  }
  // Also checks that the three choices show and hide together, so the hand's state can stand for
  // all of them.
  bool ChoicesShown() const {
    const bool hand = engine->Find("Canvas/SkillHand")->activeSelf();
    EXPECT_EQ(engine->Find("Canvas/SkillShield")->activeSelf(), hand);
    EXPECT_EQ(engine->Find("Canvas/SkillSpears")->activeSelf(), hand);
    return hand;
  }
  bool PanelShown() const { return engine->Find("ShieldPanel")->activeSelf(); }
  bool ShieldTurn() const {
    return engine->Find("ShieldPanel")->GetComponent<gloam::Animator>()->GetBool("shieldturn");
  }
  float WindFill() const { return engine->Find("Canvas/WindBar")->GetComponent<gloam::ui::Image>()->fillAmount; }
  // Counts the "All" triggers since the scene loaded, not the state now, so a second trigger shows
  // up even after the first animation has ended.
  int HandsAll() const {
    int n = 0;
    for (const auto& c : engine->Find("Hands")->GetComponent<gloam::Animator>()->changes())
      if (c.kind == gloam::Animator::Change::Kind::SetTrigger && *c.name == "All") ++n;
    return n;
  }
  // The default of -99 tells a key that was not stored from a stored 0 or a stored negative stock.
  int Stored(std::string_view key) const { return SecurePrefs::GetInt(key, -99); }

  std::unique_ptr<gloam::Engine> engine;
  GUIScripts::SkillActive* skills = nullptr;
  // The events are static and outlive each engine, but every test gets a new fixture, so these
  // counts start at 0 and cover one test.
  HubEar destroy{other::EventManager::DestroyZombieEvent};
  HubEar block{other::EventManager::BlockEvent};
  HubEar blockOff{other::EventManager::BlockOffEvent};
  HubEar spears{other::EventManager::SpearsEvent};
  HubEar wind{other::EventManager::WindEvent};
};

// --- start ------------------------------------------------------------------------

TEST_F(SkillActiveTest, StartsOnTheHandShowingItsStoredStock) {
  Open(7, 2, 4);
  EXPECT_EQ(Count(), "7");
  EXPECT_EQ(Picture(), "handIcon");
  EXPECT_FALSE(ChoicesShown());
  Tap();
  EXPECT_EQ(destroy.count, 1);
  EXPECT_EQ(Count(), "6");
}

TEST_F(SkillActiveTest, MissingStocksStartAtZero) {
  // Loads the scene without Open so that this test stores no stocks.
  engine->LoadSceneFromText("skills.json", kScene);
  engine->Step(kFrame);
  EXPECT_EQ(Count(), "0");
  Tap();
  EXPECT_EQ(destroy.count, 0);
  EXPECT_EQ(HandsAll(), 0);
}

// --- the hand ---------------------------------------------------------------------

TEST_F(SkillActiveTest, OneHandFiresOnceAndAnEmptyStockStaysSilent) {
  Open(1, 0, 0);
  Tap();
  EXPECT_EQ(destroy.count, 1);
  EXPECT_EQ(HandsAll(), 1);
  EXPECT_EQ(Count(), "0");

  Run(0.5f);
  Tap();  // still running
  Run(2);
  Tap();  // ended, but nothing left
  EXPECT_EQ(destroy.count, 1);
  EXPECT_EQ(HandsAll(), 1);
  EXPECT_EQ(Count(), "0");
}

TEST_F(SkillActiveTest, TheHandWaitsOneAndAHalfSecondsBeforeItCanFireAgain) {
  Open(3, 0, 0);
  // The second tap comes about 1.3 s after the first and is ignored; the third comes after about
  // 1.6 s, past the 1.5 s wait. With a stock of 3, an empty stock can't be the reason for the
  // ignored tap.
  Tap();
  Run(1.3f);
  Tap();
  EXPECT_EQ(destroy.count, 1);
  EXPECT_EQ(Count(), "2") << "an ignored tap leaves the display";
  Run(0.3f);
  Tap();
  EXPECT_EQ(destroy.count, 2);
  EXPECT_EQ(Count(), "1");
}

// --- choosing ---------------------------------------------------------------------

TEST_F(SkillActiveTest, ALongPressOpensTheChoicesAndReleasingOverOneSelectsIt) {
  Open(5, 2, 3);
  engine->input().PressMouse(kButton.x, kButton.y);
  engine->Step(kFrame);
  // With the press frame this is about 0.17 s, still under the 0.2 s delay. The next run brings it
  // to about 0.27 s.
  Run(0.15f);
  EXPECT_FALSE(ChoicesShown());
  Run(0.1f);
  EXPECT_TRUE(ChoicesShown());
  engine->input().ReleaseMouse(kShieldChoice.x, kShieldChoice.y);
  engine->Step(kFrame);

  EXPECT_FALSE(ChoicesShown());
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Picture(), "shieldIcon");
  // Counts only go up, so a sum of 0 proves that none of the three events was raised.
  EXPECT_EQ(destroy.count + block.count + spears.count, 0) << "selecting fires nothing";

  Tap();
  EXPECT_EQ(block.count, 1);
  EXPECT_EQ(Count(), "1");
}

struct ChoiceCase {
  const char* name;
  Point choice;
  const char* picture;
  const char* count;
};

class Choosing : public SkillActiveTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choosing, EachChoiceShowsItsStockAndPicture) {
  Open(5, 2, 3);
  // The scene starts on the hand, so picking it directly would pass even if selecting did nothing.
  // The choices share x = 50, so y alone tells them apart.
  if (GetParam().choice.y == kHandChoice.y) Pick(kSpearsChoice);  // away from the hand first
  Pick(GetParam().choice);
  EXPECT_EQ(Picture(), GetParam().picture);
  EXPECT_EQ(Count(), GetParam().count);
  EXPECT_EQ(destroy.count + block.count + spears.count, 0);
}

INSTANTIATE_TEST_SUITE_P(SkillActive, Choosing,
                         ::testing::Values(ChoiceCase{"Hand", kHandChoice, "handIcon", "5"},
                                           ChoiceCase{"Shield", kShieldChoice, "shieldIcon", "2"},
                                           ChoiceCase{"Spears", kSpearsChoice, "spearsIcon", "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReleaseCase {
  const char* name;
  float hold;
  Point to;
};

class ReleasingElsewhere : public SkillActiveTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleasingElsewhere, FiresTheCurrentSkill) {
  Open(2, 0, 0);
  PressAndRelease(GetParam().hold, GetParam().to);
  EXPECT_EQ(destroy.count, 1);
  EXPECT_FALSE(ChoicesShown());
  // Outlasts the 0.2 s delay, so a check left over from the press would have opened the choices by
  // now.
  Run(1);
  EXPECT_FALSE(ChoicesShown()) << "no check left to open them later";
}

INSTANTIATE_TEST_SUITE_P(
    SkillActive, ReleasingElsewhere,
    ::testing::Values(ReleaseCase{"QuickTapOnTheButton", 0, kButton}, ReleaseCase{"QuickTapSlidOff", 0, kNowhere},
                      // choices appear at 0.2 s and vanish again: still a tap
                      ReleaseCase{"BetweenTheDelayAndTheTapLength", 0.2f, kButton},
                      ReleaseCase{"LongPressOverTheButton", 0.6f, kButton},
                      ReleaseCase{"LongPressOverEmptySpace", 0.6f, kNowhere}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkillActiveTest, AnOlderPressDoesNotOpenTheChoicesDuringANewOne) {
  Open(5, 0, 0);
  Tap();  // its check would wake 0.2 s after its press
  Run(0.1f);
  engine->input().PressMouse(kButton.x, kButton.y);
  engine->Step(kFrame);
  // In frames: the first press is now 15 frames old, or 0.25 s, and the second is 7 frames old, or
  // about 0.12 s. A check that asked only whether the finger is down would open the choices here.
  // Eight more frames take the second press to 0.25 s.
  Run(0.1f);  // the first press's 0.2 s are over, this one's are not
  EXPECT_FALSE(ChoicesShown());
  Run(0.12f);
  EXPECT_TRUE(ChoicesShown());
}

// --- the shield -------------------------------------------------------------------

TEST_F(SkillActiveTest, TheShieldBlocksForFiveAndAHalfSecondsAndIgnoresASecondUse) {
  Open(0, 2, 0);
  Pick(kShieldChoice);
  Tap();
  EXPECT_EQ(block.count, 1);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(ShieldTurn());
  EXPECT_EQ(Count(), "1");

  Run(3);
  // The stock is still 1 here, so it is the running shield that refuses this tap, and the tap must
  // not cost a stock either.
  Tap();
  EXPECT_EQ(block.count, 1);
  EXPECT_EQ(Count(), "1");

  Run(1);  // 4 s after the press the panel starts to close
  EXPECT_FALSE(ShieldTurn());
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(blockOff.count, 0);
  // The taps add four frames to the runs, so this ends about 5.57 s after the press: 4 s with the
  // shield turned and 1.5 s of closing, just past the 5.5 s at which the block ends and the panel
  // hides.
  Run(1.5f);
  EXPECT_EQ(blockOff.count, 1);
  EXPECT_FALSE(PanelShown());

  Tap();
  EXPECT_EQ(block.count, 2);
  EXPECT_EQ(Count(), "0");
}

// --- the spears -------------------------------------------------------------------

TEST_F(SkillActiveTest, SpearsFireAtOnceEachTimeWhileStockLasts) {
  Open(0, 0, 3);
  Pick(kSpearsChoice);
  // Three taps within six frames: unlike the hand, the spears have no wait between uses, so stock
  // alone limits them.
  Tap();
  Tap();
  Tap();
  EXPECT_EQ(spears.count, 3);
  EXPECT_EQ(Count(), "0");
  EXPECT_TRUE(engine->Find("Spears")->GetComponent<gloam::ClipPlayer>()->IsPlaying("spearsAttack"));
  Tap();
  EXPECT_EQ(spears.count, 3);
  EXPECT_EQ(destroy.count, 0);
}

TEST_F(SkillActiveTest, AStockReadBackNegativeCountsAsEmpty) {
  // The display shows the stored number as it is, but firing needs a stock above zero. A test for
  // exactly zero would let -3 fire and count down to -4.
  Open(-3, 0, 0);
  Tap();
  EXPECT_EQ(destroy.count, 0);
  EXPECT_EQ(Count(), "-3");
}

// --- a stopped game time ------------------------------------------------------------

TEST_F(SkillActiveTest, WithGameTimeStoppedEveryReleaseIsATapAndNothingEnds) {
  Open(2, 1, 0);
  Pick(kShieldChoice);
  // The shield goes up while time still runs, so its end is already pending when time stops.
  Tap();
  ASSERT_EQ(block.count, 1);
  // Read here and not assumed to be 0.5, because the bar has been charging during the frames since
  // the scene opened.
  const float fill = WindFill();
  engine->SetTimeScale(0);

  PressAndRelease(2, kNowhere);  // two real seconds: still a tap
  EXPECT_FALSE(ChoicesShown());
  Run(10);
  EXPECT_EQ(blockOff.count, 0) << "the shield does not end";
  EXPECT_TRUE(PanelShown());
  EXPECT_FLOAT_EQ(WindFill(), fill) << "the wind does not charge";

  // Over a choice that never opened, the release lands on empty space: the shield fires again, ignored.
  PressAndRelease(1, kHandChoice);
  EXPECT_EQ(block.count, 1);
  // The shield's last stock was spent by the first tap. Had the release picked the hand, this
  // would read "2".
  EXPECT_EQ(Count(), "0");
}

TEST_F(SkillActiveTest, WithGameTimeStoppedTheHandStaysRunning) {
  // With two hands in stock, the refused second tap can only come from the first use still
  // running: its 1.5 s are game time, which stands still.
  Open(2, 0, 0);
  engine->SetTimeScale(0);
  Tap();
  Run(5);
  Tap();
  EXPECT_EQ(destroy.count, 1);
  EXPECT_EQ(Count(), "1");
}

// --- the wind ---------------------------------------------------------------------

TEST_F(SkillActiveTest, TheWindChargesInAboutTenSecondsAndFiresOnlyWhenReady) {
  Open(0, 0, 0);
  EXPECT_FALSE(skills->isReadyWind());
  // Press reports that the button took the click, not that the wind fired, so it is true here with
  // the event count still at 0.
  EXPECT_TRUE(engine->Press("Canvas/WindButton"));
  EXPECT_EQ(wind.count, 0) << "half a bar is not a charge";

  // From the scene's half bar: full after about five seconds.
  Run(4.9f);
  EXPECT_FALSE(skills->isReadyWind());
  // The bar gains about 0.1 a second: 0.5 + 0.49 is just short of full, and 0.2 s more would pass
  // 1. The fill is held at 1, so the exact comparison below works.
  Run(0.2f);
  EXPECT_FLOAT_EQ(WindFill(), 1.0f);
  EXPECT_TRUE(skills->isReadyWind());

  EXPECT_TRUE(engine->Press("Canvas/WindButton"));
  EXPECT_EQ(wind.count, 1);
  EXPECT_FLOAT_EQ(WindFill(), 0.0f);
  EXPECT_FALSE(skills->isReadyWind());

  int frames = 0;
  // About 600 frames are expected. The cap of 2000, some 33 s, makes a bar that does not fill fail
  // the check below instead of hanging the test.
  while (!skills->isReadyWind() && frames < 2000) {
    engine->Step(kFrame);
    ++frames;
  }
  const float seconds = static_cast<float>(frames) * kFrame;
  EXPECT_NEAR(seconds, 10.0f, 0.05f);
}

TEST_F(SkillActiveTest, AResetEmptiesTheBarWithoutFiring) {
  Open(0, 0, 0);
  Run(5.2f);
  ASSERT_TRUE(skills->isReadyWind());
  skills->WindReset();
  EXPECT_EQ(wind.count, 0);
  EXPECT_FLOAT_EQ(WindFill(), 0.0f);
  EXPECT_FALSE(skills->isReadyWind());
  // After a reset the wind button finds an empty bar, so it raises nothing, just as before the
  // first charge.
  skills->ButtonWind();
  EXPECT_EQ(wind.count, 0);
}

// --- saving -----------------------------------------------------------------------

struct NoticeCase {
  const char* name;
  // Takes the engine as an argument because the cases are built before any fixture exists; each
  // run passes its own engine.
  std::function<void(gloam::Engine&)> notice;
};

class SavingOn : public SkillActiveTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(SavingOn, TheStocksUsedReachTheStore) {
  Open(4, 3, 2);
  Tap();  // a hand
  // Choosing costs nothing, so the uses are one hand and two spears: 4 becomes 3, 2 becomes 0, and
  // the shields stay at 3.
  Pick(kSpearsChoice);
  Tap();
  Tap();
  EXPECT_EQ(Stored(keys::Hands), 4) << "a match's use stays in memory until a notice";
  GetParam().notice(*engine);
  EXPECT_EQ(Stored(keys::Hands), 3);
  EXPECT_EQ(Stored(keys::Shields), 3);
  EXPECT_EQ(Stored(keys::Spears), 0);
}

INSTANTIATE_TEST_SUITE_P(SkillActive, SavingOn,
                         ::testing::Values(NoticeCase{"Pause", [](gloam::Engine& e) { e.Pause(true); }},
                                           NoticeCase{"Resume", [](gloam::Engine& e) { e.Pause(false); }},
                                           NoticeCase{"Quit", [](gloam::Engine& e) { e.Quit(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// One load error has to name every bad field together, so that a scene's author can mend them in
// one go. skillsImage is present but has two pictures instead of three, so it must be named;
// textCount is bound correctly, so it must not be.
TEST(SkillActiveData, EveryWidgetAndTheThreePicturesAreRequired) {
  gloam::Engine engine{gloam::EngineOptions{}};
  try {
    engine.LoadSceneFromText("broken.json", R"({"assets": {"sprites": ["a", "b"]}, "objects": [
      {"name": "Count", "components": [{"type": "UI::Text"}]},
      {"name": "Skill", "components": [{"type": "GUIScripts::SkillActive", "fields": {
        "textCount": "Count", "skillsImage": ["a", "b"]}}]}]})");
    FAIL() << "loaded without its widgets";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("skillsImage"));
    EXPECT_THAT(e.what(), HasSubstr("wildReload"));
    EXPECT_THAT(e.what(), HasSubstr("bShield"));
    EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("textCount")));
  }
}

}  // namespace
