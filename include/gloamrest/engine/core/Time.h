#pragma once

#include <cstdint>

namespace gloam {

// Game time of the current engine. Game time advances by the real frame time
// multiplied by the time scale; the unscaled values ignore the scale.
class Time {
public:
  static float time();
  static double timeAsDouble();
  static float deltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static float unscaledTime();
  static float unscaledDeltaTime();
  static std::uint64_t frameCount();
};

}  // namespace gloam
