#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// An axis-aligned area of the screen in pixels, (0, 0) at the bottom left.
struct ScreenArea {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(Vector2 point) const {
    return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
  }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

// Where a widget sits on the screen. Scene data gives it in pixels of a
// reference screen (kReferenceWidth by kReferenceHeight, from the bottom left);
// on a screen of another size it stretches with the screen, so a layout made
// for one size fills any window. Pointer events go to the topmost rectangle
// under the pointer: the one that comes last in the scene's object order, as a
// canvas draws them.
class Rect : public Component {
public:
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  /// This rectangle in reference pixels, as scene data gives it.
  ScreenArea Reference() const { return {x, y, width, height}; }
  /// In reference pixels, as scene data gives it.
  bool Contains(Vector2 point) const { return Reference().Contains(point); }
  /// In reference pixels, as scene data gives it.
  Vector2 center() const { return Reference().center(); }

  /// This rectangle on the owning engine's current screen, in its pixels: what
  /// pointer events test and where a host draws the widget.
  ScreenArea OnScreen() const;

  static void Reflect(TypeBuilder<Rect>& t);
};

}  // namespace gloam::ui
