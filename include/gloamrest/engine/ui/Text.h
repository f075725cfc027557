#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

// A text label.
class Text : public Component {
public:
  std::string text;
  static void Reflect(TypeBuilder<Text>& t);
};

}  // namespace gloam::ui
