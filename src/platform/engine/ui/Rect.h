#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam::ui {

// Where a widget sits on the screen, in pixels from the bottom left. Pointer
// events go to the topmost rectangle under the pointer: the one that comes
// last in the scene's object order, as a canvas draws them.
class Rect : public Component {
public:
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(Vector2 point) const {
    return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
  }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }

  static void Reflect(TypeBuilder<Rect>& t);
};

}  // namespace gloam::ui
