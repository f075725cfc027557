#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/PointerEvents.h>

namespace gloam::ui {

/// A check box: a click flips `isOn` while it is interactable and active; any
/// change of `isOn` runs onValueChanged. A pointer pressed on it and released
/// over it clicks it. Scene type name "UI::Toggle".
class Toggle : public Component, public PointerHandler {
public:
  /// A toggle that is not interactable refuses clicks (SetIsOn still works).
  bool interactable = true;
  /// Runs after isOn changed (isOn() is the new state).
  CallbackList onValueChanged;

  /// Checked; true unless scene data says otherwise.
  bool isOn() const { return isOn_; }
  /// Sets the state; runs onValueChanged only when that changes it.
  void SetIsOn(bool on);
  /// Flips the state. False, and nothing changes, when the click is refused
  /// (inactive, disabled or not interactable).
  bool Click();
  /// Clicks when the pointer is released over this toggle; the event system calls it.
  void OnPointerUp(const PointerEventData& event) override;

  /// Scene-data fields: interactable, isOn, onValueChanged.
  static void Reflect(TypeBuilder<Toggle>& t);

private:
  bool isOn_ = true;
};

}  // namespace gloam::ui
