/*
 * Keeps the chosen index of a dropdown, shows its entry in captionText and announces changes.
 * SetValue stores the index and refreshes the caption before it invokes onValueChanged, so
 * listeners see the new state.
 */
#include <gloamrest/engine/ui/Dropdown.h>

#include <algorithm>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Text.h>

namespace gloam::ui {

// With three options, 7 chooses 2 and -1 chooses 0. False means that nothing changed and no
// callback ran.
bool Dropdown::SetValue(int index) {
  if (options.empty()) return false;
  const int chosen = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  if (chosen == value_) return false;
  value_ = chosen;
  RefreshShownValue();
  onValueChanged.Invoke();
  return true;
}

// Gives the first match among equal captions. Passing its -1 on to SetValue would choose the first
// entry.
int Dropdown::IndexOf(const std::string& caption) const {
  const auto it = std::find(options.begin(), options.end(), caption);
  return it == options.end() ? -1 : static_cast<int>(it - options.begin());
}

void Dropdown::RefreshShownValue() {
  if (!captionText || options.empty()) return;
  captionText->text = options[static_cast<std::size_t>(std::clamp(value_, 0, static_cast<int>(options.size()) - 1))];
}

void Dropdown::Reflect(TypeBuilder<Dropdown>& t) {
  t.Field("options", &Dropdown::options)
      .Field("captionText", &Dropdown::captionText)
      .Field("value", &Dropdown::value_)
      .Field("onValueChanged", &Dropdown::onValueChanged);
  t.Check([](const Dropdown& d) -> std::string {
    // With no options, any value from 0 up passes.
    if (d.value_ < 0 || (!d.options.empty() && d.value_ >= static_cast<int>(d.options.size())))
      return "value: needs the index of one of the entries in \"options\" (0 for the first)";
    return "";
  });
}

}  // namespace gloam::ui

GLOAM_REGISTER_COMPONENT(gloam::ui::Dropdown, "UI::Dropdown");
