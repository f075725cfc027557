#pragma once

#include "platform/engine/CallbackList.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"
#include "platform/engine/ui/PointerEvents.h"

namespace gloam::ui {

// A button: a click runs onClick while the button is interactable and active.
// A pointer pressed on it and released over it clicks it.
class Button : public Component, public PointerHandler {
public:
  bool interactable = true;
  CallbackList onClick;

  // False when the click is refused (inactive, disabled or not interactable).
  bool Click();
  void OnPointerUp(const PointerEventData& event) override;

  static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace gloam::ui
