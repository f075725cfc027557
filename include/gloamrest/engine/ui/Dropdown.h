#pragma once

#include <string>
#include <vector>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

class Text;

/// A drop-down list: `options` are the entries' captions and `value` the
/// chosen entry, whose caption the caption label shows. Choosing another entry
/// shows its caption and runs onValueChanged; choosing the chosen one again
/// does nothing, as a list that closes on its own entry does. Scene type name
/// "UI::Dropdown"; a "value" that is not the index of an entry is a load error.
class Dropdown : public Component {
public:
  /// The entries' captions, in list order.
  std::vector<std::string> options;
  /// The label that shows the chosen caption, or null.
  Text* captionText = nullptr;
  /// Runs after the chosen entry changed (value() is the new one).
  CallbackList onValueChanged;

  /// The index of the chosen entry, 0 for the first.
  int value() const { return value_; }
  /// Chooses an entry; an out-of-range index picks the nearest entry. False
  /// when nothing changed (the same entry, or no entries at all).
  bool SetValue(int index);
  /// The index of the entry with that caption, or -1.
  int IndexOf(const std::string& caption) const;
  /// Shows the chosen entry's caption on the caption label (after changing `options`).
  void RefreshShownValue();

  /// Scene-data fields: options, captionText, value, onValueChanged.
  static void Reflect(TypeBuilder<Dropdown>& t);

protected:
  /// Shows the chosen caption from the start.
  void Awake() override { RefreshShownValue(); }

private:
  int value_ = 0;
};

}  // namespace gloam::ui
