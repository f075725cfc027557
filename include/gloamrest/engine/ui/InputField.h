#pragma once

#include <string>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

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
