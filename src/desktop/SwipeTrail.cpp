#include "SwipeTrail.h"

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/device/Input.h>

namespace gloamrest::desktop {

float SwipeTrail::Strength(const Point& p, double now) {
  return static_cast<float>(std::clamp(1 - (now - p.at) / kLife, 0.0, 1.0));
}

void SwipeTrail::Add(float x, float y, double now, bool starts) {
  if (!starts) length_ += std::hypot(x - last_.x, y - last_.y);
  points_.push_back({x, y, now, starts || points_.empty()});
  last_ = points_.back();
}

void SwipeTrail::Follow(const gloam::InputState& input, float screenHeight, double now) {
  ended_ = false;
  const gloam::Vector3 m = input.mousePosition();
  const float x = m.x;
  const float y = screenHeight - m.y;
  if (input.GetMouseButtonDown(0)) {
    held_ = true;
    length_ = 0;
    Add(x, y, now, true);
  }
  if (held_ && !input.GetMouseButtonDown(0)) {
    // Standing still adds nothing: the trail is where the pointer went.
    const bool moved = std::hypot(x - last_.x, y - last_.y) >= 2;
    if (moved || input.GetMouseButtonUp(0)) Add(x, y, now, false);
  }
  if (held_ && input.GetMouseButtonUp(0)) {
    held_ = false;
    ended_ = true;
    end_ = last_;
  }
  std::erase_if(points_, [&](const Point& p) { return now - p.at >= kLife; });
  // A drag whose first point faded goes on from its oldest point left.
  if (!points_.empty()) points_.front().starts = true;
}

}  // namespace gloamrest::desktop
