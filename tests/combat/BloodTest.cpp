/*
 * Checks how the blood overlay blinks when a hit is raised. The fixture loads a scene with one
 * Blood object and its overlay image, steps once so that Blood subscribes, and then measures game
 * time from that frame. Tests raise the static hit event, advance with RunTo and look at whether
 * the image is enabled. Samples lie about 0.05 s or more from a switch, so frame rounding cannot
 * change the result.
 */
#include <memory>

#include <gtest/gtest.h>

#include <gloamrest/combat/Blood.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/match/EventManager.h>

namespace {

// The overlay starts disabled, so any later `true` from Shown comes from a flash.
constexpr const char* kScene = R"({"objects": [
  {"name": "Blood", "components": [{"type": "GUIScripts::Blood", "fields": {"image": "Canvas/Overlay"}}]},
  {"name": "Canvas", "children": [{"name": "Overlay", "components": [{"type": "UI::Image", "enabled": false}]}]}
]})";

class BloodTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    engine->LoadSceneFromText("blood.json", kScene);
    engine->Step(kFrame);  // the start step subscribes
    // Read after the subscribing step, so a hit raised right away falls at 0 s on the scale that
    // RunTo uses.
    start = engine->time();
  }
  // Steps until `seconds` of game time have passed since the set-up frame.
  void RunTo(double seconds) {
    while (engine->time() - start < seconds - 1e-6) engine->Step(kFrame);
  }
  bool Shown() const { return engine->Find("Canvas/Overlay")->GetComponent<gloam::ui::Image>()->enabled(); }

  static constexpr float kFrame = 0.01f;
  std::unique_ptr<gloam::Engine> engine;
  double start = 0;
};

TEST_F(BloodTest, OneHitFlashesTheOverlayTwice) {
  EXPECT_FALSE(Shown());
  other::EventManager::Hit();
  EXPECT_TRUE(Shown()) << "the first step runs inside the raise";
  struct Sample {
    double at;
    bool shown;
  };
  // The overlay goes on at 0, off at 0.3, on at 0.6 and off at 0.9; the samples bracket the last
  // three switches, and 2.0 shows that no third flash follows.
  for (const Sample s : {Sample{0.25, true}, Sample{0.35, false}, Sample{0.55, false}, Sample{0.65, true},
                         Sample{0.85, true}, Sample{0.95, false}, Sample{2.0, false}}) {
    RunTo(s.at);
    EXPECT_EQ(Shown(), s.shown) << "at " << s.at << " s";
  }
}

TEST_F(BloodTest, AFrozenGameHoldsTheOverlayAsItIs) {
  other::EventManager::Hit();
  RunTo(0.1);
  engine->SetTimeScale(0);
  // 200 frames of 0.01 s would cover the whole 0.9 s flash if frames counted instead of game time.
  for (int i = 0; i < 200; ++i) engine->Step(kFrame);
  EXPECT_TRUE(Shown());
  engine->SetTimeScale(1);  // game time stood still at 0.1 s
  RunTo(0.35);
  EXPECT_FALSE(Shown());
}

TEST_F(BloodTest, OverlappingHitsInterleaveAndEndDisabled) {
  other::EventManager::Hit();  // steps at 0, 0.3, 0.6, 0.9
  RunTo(0.45);
  other::EventManager::Hit();  // steps at 0.45, 0.75, 1.05, 1.35
  struct Sample {
    double at;
    bool shown;
  };
  // Each hit keeps its own schedule and the latest switch wins. At 0.5 the second hit has relit
  // what the first put out at 0.3; at 0.8 the second's step at 0.75 has ended the light the first
  // asked for at 0.6.
  for (const Sample s : {Sample{0.5, true}, Sample{0.8, false}, Sample{1.0, false}, Sample{1.1, true},
                         Sample{1.3, true}, Sample{1.4, false}}) {
    RunTo(s.at);
    EXPECT_EQ(Shown(), s.shown) << "at " << s.at << " s";
  }
}

TEST_F(BloodTest, InactiveBloodObjectStartsNoFlash) {
  engine->Find("Blood")->SetActive(false);
  other::EventManager::Hit();
  RunTo(0.2);
  EXPECT_FALSE(Shown());
}

TEST_F(BloodTest, DestroyedBloodNoLongerListens) {
  // The event is static and may have other listeners, so the test compares sizes instead of
  // expecting zero.
  const std::size_t before = other::EventManager::HitEvent.size();
  engine->Destroy(engine->Find("Blood"));
  EXPECT_EQ(other::EventManager::HitEvent.size(), before - 1);
  other::EventManager::Hit();
  EXPECT_FALSE(Shown());
}

// Uses no fixture, because BloodTest would first load a valid scene.
TEST(BloodSceneData, AnOverlayIsRequired) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_THROW(engine.LoadSceneFromText("blood.json", R"({"objects": [
    {"name": "Blood", "components": [{"type": "GUIScripts::Blood"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
