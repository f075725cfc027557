#pragma once

#include <string>

#include "platform/engine/CallbackList.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam::ui {

// A text input field: typing changes `text` and runs onValueChanged; leaving
// the field (done on the keyboard, or a tap elsewhere) runs onEndEdit.
class InputField : public Component {
public:
  std::string text;
  CallbackList onValueChanged;
  CallbackList onEndEdit;

  // The player types: the field's text becomes `typed`.
  void SetText(std::string typed);
  void EndEdit() { onEndEdit.Invoke(); }

  static void Reflect(TypeBuilder<InputField>& t);
};

}  // namespace gloam::ui
