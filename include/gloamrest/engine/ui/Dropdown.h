#pragma once

#include <string>
#include <vector>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

class Text;

// A drop-down list: `options` are the entries' captions and `value` the
// chosen entry, whose caption the caption label shows. Choosing another entry
// shows its caption and runs onValueChanged; choosing the chosen one again
// does nothing, as a list that closes on its own entry does.
class Dropdown : public Component {
public:
  std::vector<std::string> options;
  Text* captionText = nullptr;
  CallbackList onValueChanged;

  int value() const { return value_; }
  // Out-of-range indices pick the nearest entry; false when nothing changed.
  bool SetValue(int index);
  // The index of the entry with that caption, or -1.
  int IndexOf(const std::string& caption) const;
  // Shows the chosen entry's caption on the caption label.
  void RefreshShownValue();

  static void Reflect(TypeBuilder<Dropdown>& t);

protected:
  void Awake() override { RefreshShownValue(); }

private:
  int value_ = 0;
};

}  // namespace gloam::ui
