// The two frame-rate labels: the smoothed frame time and the interval average.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/menus/fps.h>
#include <gloamrest/menus/fps2.h>

using ::testing::HasSubstr;

namespace {

// Loads a one-object scene whose label starts as "-", so a test can tell a label that was never
// written from one that shows a value. The component under test sits on the same object as the
// text it writes to.
struct FrameTimeDisplay : ::testing::Test {
  void Load(const std::string& component) {
    engine.LoadSceneFromText("labels.json", R"({"objects": [{"name": "Label", "components": [
      {"type": "UI::Text", "fields": {"text": "-"}}, )" + component + "]}]}");
  }
  std::string Shown() const { return engine.Find("Label")->GetComponent<gloam::ui::Text>()->text; }

  gloam::Engine engine{gloam::EngineOptions{}};
};

// Each frame moves the smoothed time a tenth of the way to the frame time, starting from 0. The
// first 0.02 s frame gives 0.002 s, which is 2.0 ms and 500 fps. The second gives 0.002 + 0.018 /
// 10 = 0.0038 s, or 263 fps.
TEST_F(FrameTimeDisplay, TheSmoothedTimeStartsAtATenthOfTheFrameAndConverges) {
  Load(R"({"type": "GUIScripts::fps2", "fields": {"zguiText": "Label"}})");
  engine.Step(0.02f);
  EXPECT_EQ(Shown(), "2.0 ms (500 fps)") << "a tenth of the frame time, ten times the rate";
  engine.Step(0.02f);
  EXPECT_EQ(Shown(), "3.8 ms (263 fps)");
  // The remaining gap shrinks to nine tenths per frame, so after 300 more it is far below the one
  // decimal shown.
  for (int i = 0; i < 300; ++i) engine.Step(0.02f);
  EXPECT_EQ(Shown(), "20.0 ms (50 fps)");
}

TEST_F(FrameTimeDisplay, TheSmoothedTimeFollowsGameTime) {
  Load(R"({"type": "GUIScripts::fps2", "fields": {"zguiText": "Label"}})");
  engine.SetTimeScale(0);
  engine.Step(0.02f);
  EXPECT_EQ(Shown(), "0.0 ms (∞ fps)") << "a paused game has no frame time to divide by";
  engine.SetTimeScale(0.5f);
  // At half speed a 0.02 s step is 0.01 s of game time, hence 10 ms and 100 fps.
  for (int i = 0; i < 300; ++i) engine.Step(0.02f);
  EXPECT_EQ(Shown(), "10.0 ms (100 fps)");
}

TEST_F(FrameTimeDisplay, TheAverageShowsOncePerInterval) {
  Load(R"({"type": "GUIScripts::fps", "fields": {"zguiText": "Label", "updateInterval": 0.5}})");
  // Three frames make 0.375 s of the 0.5 s interval, and the fourth completes it at 1 / 0.125 = 8
  // FPS. Two frames of 0.25 s then fill the next interval at 4 FPS; had the earlier frames been
  // kept, the average would be higher.
  for (int i = 0; i < 3; ++i) engine.Step(0.125f);  // the first frame starts the interval and counts
  EXPECT_EQ(Shown(), "-") << "the interval has not run out";
  engine.Step(0.125f);
  EXPECT_EQ(Shown(), "8.00 FPS");
  engine.Step(0.25f);
  engine.Step(0.25f);
  EXPECT_EQ(Shown(), "4.00 FPS") << "each interval starts afresh";
}

struct ScaleCase {
  float timeScale;
  const char* shown;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "time scale " << c.timeScale; }

struct FpsTimeScale : FrameTimeDisplay, ::testing::WithParamInterface<ScaleCase> {};

// A frame counts as time scale divided by its real length: 0.5 / 0.25 gives 2 FPS. The zero case
// also shows that the interval still runs out while game time stands still.
TEST_P(FpsTimeScale, EachFrameCountsAsFastAsGameTimeRuns) {
  Load(R"({"type": "GUIScripts::fps", "fields": {"zguiText": "Label"}})");
  engine.SetTimeScale(GetParam().timeScale);
  engine.Step(0.25f);
  engine.Step(0.25f);
  EXPECT_EQ(Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(fps, FpsTimeScale,
                         ::testing::Values(ScaleCase{1.0f, "4.00 FPS"}, ScaleCase{0.5f, "2.00 FPS"},
                                           ScaleCase{0.0f, "0.00 FPS"}));

TEST_F(FrameTimeDisplay, WithoutALabelTheAverageSaysSoAndSwitchesOff) {
  // Does not go through Load, which would set up a Text on the object.
  engine.LoadSceneFromText("labels.json", R"({"objects": [{"name": "Label", "components": [{"type": "GUIScripts::fps"}]}]})");
  engine.Step(0.25f);
  auto* counter = engine.Find("Label")->GetComponent<GUIScripts::fps>();
  EXPECT_FALSE(counter->enabled());
  EXPECT_TRUE(engine.log().Contains("needs a text label"));
  for (int i = 0; i < 10; ++i) engine.Step(0.25f);  // and it does not run without one
}

TEST_F(FrameTimeDisplay, TheSmoothedTimeNeedsItsLabelInSceneData) {
  try {
    // The object does have a Text, but the component does not fall back to it: the field itself
    // has to be set.
    Load(R"({"type": "GUIScripts::fps2"})");
    ADD_FAILURE() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("labels.json"));
    EXPECT_THAT(e.what(), HasSubstr("zguiText"));
  }
}

TEST_F(FrameTimeDisplay, TheMenuShowsBoth) {
  engine.LoadScene("menu");
  engine.RunFor(1.0f);
  // The match is case-sensitive, so "FPS" and "fps)" tell the two label formats apart.
  EXPECT_THAT(engine.Find("Canvas/Fps")->GetComponent<gloam::ui::Text>()->text, HasSubstr("FPS"));
  EXPECT_THAT(engine.Find("Canvas/FpsFrameTime")->GetComponent<gloam::ui::Text>()->text, HasSubstr("fps)"));
}

}  // namespace
