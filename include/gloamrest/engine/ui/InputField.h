#pragma once

#include <string>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// A text input field: typing changes `text` and runs onValueChanged; leaving
/// the field (done on the keyboard, or a tap elsewhere) runs onEndEdit.
/// Scene type name "UI::InputField".
class InputField : public Component {
public:
  /// The field's text; setting it directly runs no calls.
  std::string text;
  /// Runs after the text changed by SetText.
  CallbackList onValueChanged;
  /// Runs when the player leaves the field (EndEdit).
  CallbackList onEndEdit;

  /// The player types: the field's text becomes `typed`; onValueChanged runs
  /// only when that changes it. A host calls it with the whole new text.
  void SetText(std::string typed);
  /// The player leaves the field: runs onEndEdit.
  void EndEdit() { onEndEdit.Invoke(); }

  /// Scene-data fields: text, onValueChanged, onEndEdit.
  static void Reflect(TypeBuilder<InputField>& t);
};

}  // namespace gloam::ui
