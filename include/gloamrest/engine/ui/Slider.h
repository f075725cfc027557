#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// A slider (a volume, a health bar): SetValue keeps its value within
/// [minValue, maxValue]; onValueChanged runs when a change moves it. Scene
/// type name "UI::Slider"; a "value" outside the range is a load error.
class Slider : public Component {
public:
  /// The ends of the range; given the wrong way round they still bound it.
  float minValue = 0.0f;
  /// \copydoc minValue
  float maxValue = 1.0f;
  /// Values are rounded to whole numbers.
  bool wholeNumbers = false;
  /// Runs after the value changed (value() is the new one).
  CallbackList onValueChanged;

  /// The current value.
  float value() const { return value_; }
  /// Moves the slider: clamped to the range, rounded when wholeNumbers; runs
  /// onValueChanged only when that changes the value.
  void SetValue(float value);

  /// Scene-data fields: minValue, maxValue, wholeNumbers, value, onValueChanged.
  static void Reflect(TypeBuilder<Slider>& t);

private:
  float value_ = 0.0f;
};

}  // namespace gloam::ui
