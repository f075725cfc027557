#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/PointerEvents.h>

namespace gloam::ui {

// A check box: a click flips `isOn` while it is interactable and active; any
// change of `isOn` runs onValueChanged.
class Toggle : public Component, public PointerHandler {
public:
  bool interactable = true;
  CallbackList onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  // False when the click is refused (inactive, disabled or not interactable).
  bool Click();
  void OnPointerUp(const PointerEventData& event) override;

  static void Reflect(TypeBuilder<Toggle>& t);

private:
  bool isOn_ = true;
};

}  // namespace gloam::ui
