#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// An axis-aligned area of the screen in pixels, (0, 0) at the bottom left:
/// `x`, `y` its bottom-left corner, then its size.
struct ScreenArea {
  /// Left edge, pixels from the left of the screen.
  float x = 0;
  /// Bottom edge, pixels from the bottom of the screen.
  float y = 0;
  /// Pixels.
  float width = 0;
  /// Pixels.
  float height = 0;

  /// Edges included.
  bool Contains(Vector2 point) const {
    return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
  }
  /// The middle of the area: where a host taps to hit it.
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

/// Where a widget sits on the screen. Scene data gives it in pixels of a
/// reference screen (kReferenceWidth by kReferenceHeight, from the bottom
/// left); on a screen of another size it stretches with the screen (x and y
/// each by their own factor), so a layout made for one size fills any window.
/// Pointer events go to the topmost rectangle under the pointer: the one that
/// comes last in the scene's object order, as a canvas draws them. An object
/// without one is placed where its nearest parent's is (DrawView). Scene type
/// name "UI::Rect".
class Rect : public Component {
public:
  /// The reference screen that layouts are written for, in pixels.
  static constexpr float kReferenceWidth = 1920;
  /// \copydoc kReferenceWidth
  static constexpr float kReferenceHeight = 1080;

  /// Left edge in reference pixels (0 to 1920 across the screen).
  float x = 0;
  /// Bottom edge in reference pixels (0 to 1080 up the screen).
  float y = 0;
  /// Reference pixels.
  float width = 0;
  /// Reference pixels.
  float height = 0;

  /// This rectangle in reference pixels, as scene data gives it.
  ScreenArea referenceArea() const { return {x, y, width, height}; }
  /// Whether a point in reference pixels lies inside (edges included). Not
  /// for input points, which are in pixels of the current screen: test those
  /// with screenArea().Contains.
  bool Contains(Vector2 point) const { return referenceArea().Contains(point); }
  /// The middle, in reference pixels.
  Vector2 center() const { return referenceArea().center(); }

  /// This rectangle on the owning engine's current screen, in its pixels: what
  /// pointer events test and where a host draws the widget or aims a tap
  /// (screenArea().center()). Changes when the engine's resolution does.
  ScreenArea screenArea() const;

  /// Scene-data fields: x, y, width, height.
  static void Reflect(TypeBuilder<Rect>& t);
};

}  // namespace gloam::ui
