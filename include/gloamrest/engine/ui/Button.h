#pragma once

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/PointerEvents.h>

namespace gloam::ui {

/// A button: a click runs onClick while the button is interactable and
/// active. A pointer pressed on it and released over it (or over a widget
/// inside it) clicks it; Engine::Press clicks it by path, as a tap would.
/// Scene type name "UI::Button".
class Button : public Component, public PointerHandler {
public:
  /// A button that is not interactable refuses clicks (a host may grey it out).
  bool interactable = true;
  /// The calls a click makes, in order; scene data binds them.
  CallbackList onClick;

  /// Runs onClick. False, and nothing runs, when the click is refused
  /// (inactive, disabled or not interactable).
  bool Click();
  /// Clicks when the pointer is released over this button; the event system calls it.
  void OnPointerUp(const PointerEventData& event) override;

  /// Scene-data fields: interactable, onClick.
  static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace gloam::ui
