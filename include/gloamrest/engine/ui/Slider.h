#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

// A slider: its value stays within [minValue, maxValue]; onValueChanged runs
// when a change moves it.
class Slider : public Component {
public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  CallbackList onValueChanged;

  float value() const { return value_; }
  void SetValue(float value);

  static void Reflect(TypeBuilder<Slider>& t);

private:
  float value_ = 0.0f;
};

}  // namespace gloam::ui
