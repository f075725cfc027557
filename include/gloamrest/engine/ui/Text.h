#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// A text label; a host draws it in its widget's area (DrawView). Scene type
/// name "UI::Text".
class Text : public Component {
public:
  /// What the label shows, UTF-8.
  std::string text;
  /// Scene-data fields: text.
  static void Reflect(TypeBuilder<Text>& t);
};

}  // namespace gloam::ui
