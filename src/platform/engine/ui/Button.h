#pragma once

#include "platform/engine/CallbackList.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam::ui {

// A button: a click runs onClick while the button is interactable and active.
class Button : public Component {
public:
  bool interactable = true;
  CallbackList onClick;

  // False when the click is refused (inactive, disabled or not interactable).
  bool Click();

  static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace gloam::ui
