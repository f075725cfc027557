#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/PointerEvents.h>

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
