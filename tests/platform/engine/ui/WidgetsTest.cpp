// Sliders and buttons: what a change or a click does.
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Slider.h>
#include "platform/engine/core/Probe.h"

namespace {

struct WidgetsTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(WidgetsTest, SliderClampsAndButtonsClickThroughTheirLists) {
  auto& bar = engine.CreateObject("hpBar");
  auto* slider = bar.AddComponent<gloam::ui::Slider>();
  int changes = 0;
  slider->onValueChanged.AddListener([&] { ++changes; });
  // From here the count runs: 0.25 is the first change, -3 is clamped to 0 and is the second, and
  // -4 is clamped to the same 0, so no third notice follows.
  slider->SetValue(0.25f);
  slider->SetValue(-3);
  slider->SetValue(-4);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_EQ(changes, 2) << "no change, no notice";

  engine.LoadSceneFromText("ui.json", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Again", "components": [{"type": "UI::Button", "fields": {"onClick": [
          {"target": "Canvas/Target", "component": "test::Probe", "method": "Add", "argument": 2},
          {"target": "Canvas/Panel", "component": "GameObject", "method": "SetActive", "argument": true}]}}]},
      {"name": "Panel", "active": false},
      {"name": "Target", "components": [{"type": "test::Probe"}]}]}]})");
  auto* target = engine.Find("Canvas/Target")->GetComponent<probe::Probe>();
  // Press takes an object path and tells whether a click happened. The one click runs both bound
  // calls, adding 2 and showing the panel.
  EXPECT_TRUE(engine.Press("Canvas/Again"));
  EXPECT_EQ(target->count, 2);
  EXPECT_TRUE(engine.Find("Canvas/Panel")->activeSelf()) << "a call may show or hide an object";
  engine.Find("Canvas/Again")->SetActive(false);
  EXPECT_FALSE(engine.Press("Canvas/Again")) << "a hidden button takes no click";
  // A path that leads to no object gives false, just like a hidden button.
  EXPECT_FALSE(engine.Press("Canvas/Nothing"));
  EXPECT_EQ(target->count, 2);
}

TEST_F(WidgetsTest, ASliderValueOutsideItsRangeInSceneDataIsALoadErrorNamingTheSlider) {
  // The limits are swapped, 1 as minimum and 0 as maximum, but 0.5 lies between them either way,
  // so the load succeeds.
  engine.LoadSceneFromText("ui.json", R"({"objects": [{"name": "Volume", "components": [
      {"type": "UI::Slider", "fields": {"minValue": 1, "maxValue": 0, "value": 0.5}}]}]})");
  EXPECT_FLOAT_EQ(engine.Find("Volume")->GetComponent<gloam::ui::Slider>()->value(), 0.5f)
      << "a range given the wrong way round still holds it";
  try {
    // SetValue would clamp a 5, but the same number in scene data stops the load, so a wrong file
    // does not pass silently.
    engine.LoadSceneFromText("ui.json", R"({"objects": [{"name": "Volume", "components": [
        {"type": "UI::Slider", "fields": {"value": 5}}]}]})");
    FAIL() << "5 is beyond the default range 0 to 1";
  } catch (const gloam::SceneLoadError& e) {
    const std::string message = e.what();
    // Streaming the message prints the full text if a piece is absent.
    EXPECT_NE(message.find("ui.json: object 'Volume', component 'UI::Slider'"), std::string::npos) << message;
    EXPECT_NE(message.find("value: must lie within minValue and maxValue"), std::string::npos) << message;
  }
}

}  // namespace
