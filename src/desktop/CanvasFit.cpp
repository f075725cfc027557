/*
 * Scales the reference canvas into a window by one uniform factor and gives the leftover room to
 * each widget through its anchor. ToEngine undoes Place, turning window points into engine points.
 */
#include "CanvasFit.h"

#include <algorithm>

namespace gloamrest::desktop {
namespace {

constexpr float kRefW = gloam::ui::Rect::kReferenceWidth;
constexpr float kRefH = gloam::ui::Rect::kReferenceHeight;

float Third(float centre, float span) {
  if (centre < span / 3) return 0;
  if (centre > span * 2 / 3) return 1;
  return 0.5f;
}

}  // namespace

CanvasFit::CanvasFit(float screenWidth, float screenHeight)
    : width_(std::max(1.0f, screenWidth)), height_(std::max(1.0f, screenHeight)) {
  // A 2560x1080 window gives min(1.33, 1) = 1, leaving 640 spare pixels across and none down.
  scale_ = std::min(width_ / kRefW, height_ / kRefH);
  spareX_ = std::max(0.0f, width_ - kRefW * scale_);
  spareY_ = std::max(0.0f, height_ - kRefH * scale_);
}

Anchor CanvasFit::AnchorOf(const gloam::ui::ScreenArea& r) {
  // Reference y goes up; the anchor's y goes down the window.
  return {Third(r.x + r.width / 2, kRefW), 1 - Third(r.y + r.height / 2, kRefH)};
}

Box CanvasFit::Place(const gloam::ui::ScreenArea& r, Anchor a) const {
  const float top = kRefH - (r.y + r.height);
  return {spareX_ * a.x + r.x * scale_, spareY_ * a.y + top * scale_, r.width * scale_, r.height * scale_};
}

// Offset and scale come off first, then each axis is stretched on its own; the anchor must be the
// one Place was given.
gloam::Vector2 CanvasFit::ToEngine(float x, float y, Anchor a) const {
  const float refX = (x - spareX_ * a.x) / scale_;
  const float refTop = (y - spareY_ * a.y) / scale_;
  return {refX * width_ / kRefW, (kRefH - refTop) * height_ / kRefH};
}

}  // namespace gloamrest::desktop
