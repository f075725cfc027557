#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloamrest::desktop {

// A short, dying jolt of the world's picture when the player is hurt.
class ViewShake {
public:
  static constexpr double kLength = 0.3;     // seconds
  static constexpr float kStrength = 0.012f;  // of the screen's height, at its start

  // (Re)starts it; a hit while it shakes keeps it going.
  void Start(double now) { startedAt_ = now; }
  // How far the picture is moved at `now`, in screen heights (x right, y down).
  gloam::Vector2 Offset(double now) const;
  bool shaking(double now) const { return now >= startedAt_ && now - startedAt_ < kLength; }

private:
  double startedAt_ = -1e9;
};

}  // namespace gloamrest::desktop
