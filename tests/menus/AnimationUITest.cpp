/*
 * Checks how the settings panel is switched off once its closing clip has played, and that other
 * clips leave it on. The fixture loads the menu, opens the settings and keeps pointers to the
 * panel's clip player and to the AnimationUI on its parent. Tests then press the close button or
 * call ChangeAnimation, and step the engine frame by frame to see when the panel goes inactive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/menus/AnimationUI.h>
#include "menus/SettingsPanelFixture.h"

using ::testing::HasSubstr;

namespace {

using menutest::kFrame;
using menutest::MenuTest;

struct PanelAnimation : MenuTest {
  void SetUp() override {
    LoadMenu();
    OpenSettings();
    clips = engine->Find(menutest::kPanel)->GetComponent<gloam::ClipPlayer>();
    ui = engine->Find("Canvas/Settings")->GetComponent<GUIScripts::AnimationUI>();
    ASSERT_TRUE(clips && ui);
  }
  // Game time from now until the panel is off, or -1 if it stays on for `limit` seconds.
  double SecondsUntilHidden(double limit = 2.0) {
    // Both ends are read from game time, which stands still at time scale 0. The loop would then
    // never reach its limit, so a paused test has to step a fixed number of frames instead.
    const double from = engine->time();
    while (engine->time() - from < limit) {
      engine->Step(kFrame);
      if (!PanelShown()) return engine->time() - from;
    }
    return -1;
  }
  gloam::ClipPlayer* clips = nullptr;
  GUIScripts::AnimationUI* ui = nullptr;
};

TEST_F(PanelAnimation, TheOpenButtonShowsThePanelAndPlaysItsOpeningClip) {
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(clips->IsPlaying("SettingsOpen"));
  EXPECT_EQ(SecondsUntilHidden(), -1) << "any clip but the closing one leaves the panel on";
}

TEST_F(PanelAnimation, TheClosingClipSwitchesThePanelOffWithinATenthAfterItEnds) {
  ASSERT_TRUE(engine->Press(menutest::kCloseButton));
  EXPECT_TRUE(clips->IsPlaying("SettingsClose"));
  const double hiddenAfter = SecondsUntilHidden();
  const double length = 0.25;  // the closing clip's length in the menu's assets
  EXPECT_GE(hiddenAfter, length);
  // The upper bound allows the clip, a tenth of a second of waiting and one frame of stepping:
  // 0.25 + 0.1 + 1/60, about 0.367 s.
  EXPECT_LE(hiddenAfter, length + 0.1 + kFrame);
}

TEST_F(PanelAnimation, OpeningWhileClosingKeepsThePanel) {
  ASSERT_TRUE(engine->Press(menutest::kCloseButton));
  // Stops 0.1 s into the 0.25 s closing clip, so the close is still pending when the opening clip
  // takes over.
  engine->Step(0.1f);
  ui->ChangeAnimation("SettingsOpen");
  EXPECT_EQ(SecondsUntilHidden(), -1) << "the abandoned close does not switch the panel off later";
}

TEST_F(PanelAnimation, ThePausedGameHoldsTheClose) {
  ui->ChangeAnimation("SettingsClose");
  engine->SetTimeScale(0);
  // 120 frames are two seconds of real time, well past the 0.35 s that the close takes when the
  // game runs.
  for (int i = 0; i < 120; ++i) engine->Step(kFrame);
  EXPECT_TRUE(PanelShown()) << "the clip and the wait run in game time";
  engine->SetTimeScale(1);
  // A result of -1 would mean that the close was lost during the pause.
  EXPECT_GT(SecondsUntilHidden(), 0);
}

TEST_F(PanelAnimation, EveryFieldMustBeSetInSceneData) {
  for (const char* missing : {"anim", "objToDisable", "animationClose"}) {
    SCOPED_TRACE(missing);
    std::string fields;
    // Joins the fields other than the missing one into JSON, with a comma only from the second on.
    // Both object references point at "P" itself, so they resolve and the omitted field is the one
    // left to complain about.
    for (const auto& [field, value] : {std::pair{"anim", "\"P\""}, std::pair{"objToDisable", "\"P\""},
                                       std::pair{"animationClose", "\"Close\""}})
      if (std::string(field) != missing)
        fields += (fields.empty() ? "\"" : ", \"") + std::string(field) + "\": " + value;
    try {
      engine->LoadSceneFromText("panel.json", R"({"objects": [{"name": "P", "components": [{"type": "ClipPlayer"},
        {"type": "GUIScripts::AnimationUI", "fields": {)" + fields + "}}]}]}");
      ADD_FAILURE() << "expected a load error";
    } catch (const gloam::SceneLoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr("panel.json"));
      EXPECT_THAT(e.what(), HasSubstr(std::string(missing) + ": needs"));
    }
  }
}

}  // namespace
