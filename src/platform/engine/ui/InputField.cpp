/*
 * Keeps what is typed into a field, tells listeners about it, and lists the fields for reflection.
 */
#include <gloamrest/engine/ui/InputField.h>

#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam::ui {

void InputField::SetText(std::string typed) {
  // Unchanged text runs no callbacks; otherwise the text is stored first, so callbacks read the
  // new value.
  if (typed == text) return;
  text = std::move(typed);
  onValueChanged.Invoke();
}

void InputField::Reflect(TypeBuilder<InputField>& t) {
  t.Field("text", &InputField::text)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
}

}  // namespace gloam::ui

GLOAM_REGISTER_COMPONENT(gloam::ui::InputField, "UI::InputField");
