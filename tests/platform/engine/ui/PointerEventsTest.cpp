/*
 * Feeds mouse and touch input to a small canvas and checks which widget hears of it. A press
 * settles on a widget, and the later release goes back to that widget together with the object
 * then under the pointer. Holder records these two events as text, while the button reports its
 * clicks by adding to a probe's count. Input is seen only when the engine steps, so each press and
 * release is followed by a Step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Rect.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;

namespace {

class Holder : public gloam::Component, public gloam::ui::PointerHandler {
public:
  std::vector<std::string> seen;
  void OnPointerDown(const gloam::ui::PointerEventData& e) override {
    seen.push_back("down on " + e.pointerPress->name());
  }
  // The object under the pointer is null when the release lands on no widget, so it is tested
  // before its name is read.
  void OnPointerUp(const gloam::ui::PointerEventData& e) override {
    seen.push_back("up over " + (e.objectUnderPointer ? e.objectUnderPointer->name() : std::string("nothing")));
  }
};

struct PointerEvents : ::testing::Test {
  void SetUp() override {
    engine.LoadSceneFromText("ui.json", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "SkillButton", "components": [{"type": "UI::Rect", "fields": {"x": 0, "y": 0, "width": 100, "height": 100}}],
       "children": [{"name": "Icon", "components": [{"type": "UI::Rect", "fields": {"x": 10, "y": 10, "width": 20, "height": 20}}]}]},
      {"name": "SkillShield", "active": false, "components": [{"type": "UI::Rect", "fields": {"x": 0, "y": 100, "width": 100, "height": 50}}]},
      {"name": "Buy", "components": [{"type": "UI::Rect", "fields": {"x": 500, "y": 0, "width": 100, "height": 50}},
                                      {"type": "UI::Button", "fields": {"onClick": [{"target": "Target", "component": "test::Probe", "method": "Add", "argument": 1}]}}]}]},
      {"name": "Target", "components": [{"type": "test::Probe"}]}]})");
    // Holder is not registered under a type name, so the scene text cannot name it and it is
    // attached here, after the load.
    holder = engine.Find("Canvas/SkillButton")->AddComponent<Holder>();
  }
  void Tap(float x0, float y0, float x1, float y1) {
    engine.input().PressMouse(x0, y0);
    engine.Step(0.1f);
    engine.input().ReleaseMouse(x1, y1);
    engine.Step(0.1f);
  }
  gloam::Engine engine{gloam::EngineOptions{}};
  Holder* holder = nullptr;
};

TEST_F(PointerEvents, TheReleaseGoesToThePressedWidgetWithWhatLiesUnderThePointer) {
  Tap(15, 15, 50, 50);  // press on the icon: its parent handles it
  // The shield covers y from 100 to 150 and starts inactive. Once shown, it lies under the release
  // at (50, 120), yet the event still goes to the pressed button.
  engine.Find("Canvas/SkillShield")->SetActive(true);
  Tap(50, 50, 50, 120);
  Tap(50, 50, 900, 900);
  Tap(300, 300, 50, 50);  // a press on nothing starts nothing
  EXPECT_THAT(holder->seen, ElementsAre("down on SkillButton", "up over SkillButton", "down on SkillButton",
                                        "up over SkillShield", "down on SkillButton", "up over nothing"));
}

TEST_F(PointerEvents, AButtonClicksWhenPressedAndReleasedOverItEvenWithGameTimeStopped) {
  auto* target = engine.Find("Target")->GetComponent<probe::Probe>();
  engine.SetTimeScale(0);
  // Buy spans x 500 to 600 and y 0 to 50, so both ends of this tap are inside even though the
  // pointer moved 80 across.
  Tap(510, 10, 590, 40);
  EXPECT_EQ(target->count, 1);
  Tap(510, 10, 50, 50);  // slid off the button
  EXPECT_EQ(target->count, 1);
  // The touch id 3 has to match in both calls, as it ties the end to its beginning.
  engine.input().BeginTouch(3, 520, 20);
  engine.Step(0.1f);
  engine.input().EndTouch(3, 530, 20);
  engine.Step(0.1f);
  EXPECT_EQ(target->count, 2) << "touches click too";
}

}  // namespace
