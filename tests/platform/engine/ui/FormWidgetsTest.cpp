// The drop-down list, the text input field and the check box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include "platform/engine/core/Probe.h"

using ::testing::HasSubstr;

namespace {

// The amounts tell the callbacks apart on one counter: a change adds 1 and the end of an edit adds
// 100. The label starts as "stale" so that a caption never refreshed from the options would be
// seen.
constexpr const char* kForm = R"({"objects": [{"name": "Canvas", "children": [
  {"name": "Drop", "components": [{"type": "UI::Dropdown", "fields": {
     "options": ["Current", "Default", "1280x720"], "value": 0, "captionText": "Canvas/Drop/Label",
     "onValueChanged": [{"target": "Target", "component": "test::Probe", "method": "Add", "argument": 1}]}}],
   "children": [{"name": "Label", "components": [{"type": "UI::Text", "fields": {"text": "stale"}}]}]},
  {"name": "Field", "components": [{"type": "UI::InputField", "fields": {"text": "60",
     "onValueChanged": [{"target": "Target", "component": "test::Probe", "method": "Add", "argument": 1}],
     "onEndEdit": [{"target": "Target", "component": "test::Probe", "method": "Add", "argument": 100}]}}]},
  {"name": "Check", "components": [
     {"type": "UI::Rect", "fields": {"x": 0, "y": 0, "width": 50, "height": 50}},
     {"type": "UI::Toggle", "fields": {"isOn": false,
       "onValueChanged": [{"target": "Target", "component": "test::Probe", "method": "Add", "argument": 1}]}}]}]},
  {"name": "Target", "components": [{"type": "test::Probe"}]}]})";

// GoogleTest builds a new fixture for each test, so the form is loaded afresh and the target's
// count starts at 0.
struct FormWidgets : ::testing::Test {
  void SetUp() override {
    engine.LoadSceneFromText("form.json", kForm);
    target = engine.Find("Target")->GetComponent<probe::Probe>();
  }
  // Neither the lookup nor the component is checked, so the path and type must match what kForm
  // declares.
  template <class W>
  W& Widget(const char* path) {
    return *engine.Find(path)->GetComponent<W>();
  }
  std::string Caption() { return Widget<gloam::ui::Text>("Canvas/Drop/Label").text; }

  gloam::Engine engine{gloam::EngineOptions{}};
  // Points into the engine's scene, which owns the component; the fixture only borrows it.
  probe::Probe* target = nullptr;
};

TEST_F(FormWidgets, TheDropdownCaptionShowsTheChosenEntryAndAChangeRunsTheCallbacks) {
  auto& drop = Widget<gloam::ui::Dropdown>("Canvas/Drop");
  EXPECT_EQ(Caption(), "Current") << "the caption starts from the chosen entry";
  EXPECT_EQ(drop.IndexOf("1280x720"), 2);
  EXPECT_EQ(drop.IndexOf("640x480"), -1);

  // The count is 1 after this call, so setting the caption during loading did not run the change
  // callback.
  EXPECT_TRUE(drop.SetValue(2));
  EXPECT_EQ(Caption(), "1280x720");
  EXPECT_EQ(target->count, 1);

  EXPECT_FALSE(drop.SetValue(2)) << "the chosen entry again changes nothing";
  EXPECT_EQ(target->count, 1);

  // With three entries, -4 becomes index 0 and 99 becomes index 2. Both differ from the value
  // before, so the count goes from 1 to 3.
  EXPECT_TRUE(drop.SetValue(-4)) << "out of range picks the nearest entry";
  EXPECT_EQ(drop.value(), 0);
  EXPECT_TRUE(drop.SetValue(99));
  EXPECT_EQ(drop.value(), 2);
  EXPECT_EQ(target->count, 3);
}

// Two options have the indices 0 and 1, so 2 is just past the end. SetValue would clamp it, but
// scene data is refused.
TEST_F(FormWidgets, ADropdownValueOutsideItsEntriesIsALoadError) {
  try {
    engine.LoadSceneFromText("bad.json", R"({"objects": [{"name": "Drop", "components": [
      {"type": "UI::Dropdown", "fields": {"options": ["a", "b"], "value": 2}}]}]})");
    ADD_FAILURE() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("bad.json"));
    EXPECT_THAT(e.what(), HasSubstr("Drop"));
    EXPECT_THAT(e.what(), HasSubstr("value"));
  }
}

TEST_F(FormWidgets, TypingChangesTheFieldAndLeavingItEndsTheEdit) {
  auto& field = Widget<gloam::ui::InputField>("Canvas/Field");
  // The form already loaded "60", so this call must not count as a change.
  field.SetText("60");
  EXPECT_EQ(target->count, 0) << "the same text is no change";
  field.SetText("30");
  EXPECT_EQ(field.text, "30");
  EXPECT_EQ(target->count, 1);
  field.EndEdit();
  // One change and one finished edit make 1 + 100 = 101.
  EXPECT_EQ(target->count, 101);
}

TEST_F(FormWidgets, ACheckBoxFlipsOnAClickOrATapAndReportsEveryChange) {
  auto& check = Widget<gloam::ui::Toggle>("Canvas/Check");
  EXPECT_FALSE(check.isOn());
  EXPECT_TRUE(check.Click());
  EXPECT_TRUE(check.isOn());
  check.SetIsOn(true);
  EXPECT_EQ(target->count, 1) << "setting the same state is no change";

  // Both points lie inside the 50 by 50 box. The Step after each lets the engine handle press and
  // release in separate frames.
  engine.input().PressMouse(20, 20);
  engine.Step(0.1f);
  engine.input().ReleaseMouse(25, 25);
  engine.Step(0.1f);
  EXPECT_FALSE(check.isOn()) << "a tap on the box flips it";
  EXPECT_EQ(target->count, 2);

  // The two refusals are tried one at a time: first a visible box that is not interactable, then
  // an interactable box that is hidden. The count must stay at 2 through both.
  check.interactable = false;
  EXPECT_FALSE(check.Click());
  engine.Find("Canvas/Check")->SetActive(false);
  check.interactable = true;
  EXPECT_FALSE(check.Click()) << "a hidden box takes no click";
  EXPECT_FALSE(check.isOn());
  EXPECT_EQ(target->count, 2);
}

}  // namespace
