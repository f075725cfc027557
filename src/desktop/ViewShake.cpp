/*
 * Sways the picture on a sine and a cosine of unlike speed, fading with the square of the time
 * left: halfway through, a quarter remains.
 */
#include "ViewShake.h"

#include <cmath>

namespace gloamrest::desktop {

gloam::Vector2 ViewShake::Offset(double now) const {
  if (!shaking(now)) return {};
  const float t = static_cast<float>(now - startedAt_);
  const float fade = 1 - t / static_cast<float>(kLength);
  const float a = kStrength * fade * fade;
  return {a * std::sin(t * 71.0f), a * std::cos(t * 53.0f)};
}

}  // namespace gloamrest::desktop
