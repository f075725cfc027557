#pragma once

#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/ui/Rect.h>

namespace gloamrest::desktop {

// A rectangle in window pixels, top left origin.
struct Box {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
  // Shared area wider than `slack` pixels both ways (touching edges do not count).
  bool Overlaps(const Box& o, float slack = 0.5f) const {
    return x + w - slack > o.x && o.x + o.w - slack > x && y + h - slack > o.y && o.y + o.h - slack > y;
  }
  bool Inside(const Box& o, float slack = 0.5f) const {
    return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack && y + h <= o.y + o.h + slack;
  }
};

// Where the spare room of a screen whose shape is not the reference's goes
// for one widget: 0 keeps it at the left (top), 1 at the right (bottom),
// 0.5 centres it.
struct Anchor {
  float x = 0.5f;
  float y = 0.5f;
};

// How the 1920x1080 reference canvas sits on a screen of any shape. It is
// scaled uniformly by the smaller of the two ratios (fit, never stretch: a
// round button stays round), and the room left over on the longer side is
// shared out by anchors: a widget in the left third of the reference keeps to
// the left edge, one in the right third to the right edge, one in the middle
// is centred (likewise top, middle, bottom). Anchors follow the reference
// order along each axis, so two widgets apart on the reference stay apart. A
// panel's children take the panel's anchor and move with it.
class CanvasFit {
public:
  CanvasFit() = default;
  CanvasFit(float screenWidth, float screenHeight);

  // The anchor of a reference rectangle (bottom left origin): by the third its centre is in.
  static Anchor AnchorOf(const gloam::ui::ScreenArea& reference);

  // Window pixels of a reference rectangle placed with `anchor`.
  Box Place(const gloam::ui::ScreenArea& reference, Anchor anchor) const;
  // The whole window (overlays, dimming).
  Box Screen() const { return {0, 0, width_, height_}; }
  // Window pixels per reference pixel.
  float scale() const { return scale_; }

  // A window point over a widget placed with `anchor`, as the engine's own
  // (stretched) screen has it, y up: where the engine's pointer events find
  // that widget.
  gloam::Vector2 ToEngine(float x, float y, Anchor anchor) const;

private:
  float width_ = gloam::ui::Rect::kReferenceWidth;
  float height_ = gloam::ui::Rect::kReferenceHeight;
  float scale_ = 1;
  float spareX_ = 0;
  float spareY_ = 0;
};

}  // namespace gloamrest::desktop
