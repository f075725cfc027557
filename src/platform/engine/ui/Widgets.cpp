/*
 * Holds the behaviour of the simple widgets and the field lists through which reflection reaches
 * them. A slider takes a new value through SetValue, which clamps, rounds if asked and then
 * notifies; a button runs its callbacks from Click while it is usable.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>

namespace gloam::ui {

void Text::Reflect(TypeBuilder<Text>& t) { t.Field("text", &Text::text); }

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount).Field("color", &Image::color);
}

void Slider::SetValue(float value) {
  // The bounds are put in order first because std::clamp needs low <= high. A slider with minValue
  // 10 and maxValue 0 therefore works too: 12 becomes 10.
  float v = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  // Compared after rounding, so with whole numbers on, a drag from 3.1 to 3.4 stays at 3 and runs
  // no callbacks.
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke();
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_)
      .Field("onValueChanged", &Slider::onValueChanged);
  // Scene data sets the value as it stands, so it must already lie in the range SetValue keeps.
  t.Check([](const Slider& s) -> std::string {
    const float low = std::min(s.minValue, s.maxValue);
    const float high = std::max(s.minValue, s.maxValue);
    if (s.value_ < low || s.value_ > high)
      return fmt::format("value: must lie within minValue and maxValue ({} to {}), got {}", low, high, s.value_);
    return "";
  });
}

// False means the click was ignored and no callback ran.
bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
}

}  // namespace gloam::ui

GLOAM_REGISTER_COMPONENT(gloam::ui::Text, "UI::Text");
GLOAM_REGISTER_COMPONENT(gloam::ui::Image, "UI::Image");
GLOAM_REGISTER_COMPONENT(gloam::ui::Slider, "UI::Slider");
GLOAM_REGISTER_COMPONENT(gloam::ui::Button, "UI::Button");
