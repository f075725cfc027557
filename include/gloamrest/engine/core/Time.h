#pragma once

#include <cstdint>

namespace gloam {

/// Game time of the current engine, in seconds. Game time advances by the real frame time
/// multiplied by the time scale; the unscaled values ignore the scale. Every call throws
/// std::logic_error when no engine is current on this thread.
class Time {
public:
  /// Game seconds since the engine was made (as float: fine for a match; use
  /// timeAsDouble for hours).
  static float time();
  /// Game seconds since the engine was made, at full precision.
  static double timeAsDouble();
  /// Game seconds of this frame: 0 while the time scale is 0.
  static float deltaTime();
  /// 1 by default; 0 pauses game time.
  static float timeScale();
  /// From the next frame on; negative counts as 0.
  static void setTimeScale(float scale);
  /// Real seconds since the engine was made, and of this frame.
  static float unscaledTime();
  /// Real seconds of this frame.
  static float unscaledDeltaTime();
  /// Frames stepped so far; inside a frame, its number (the first is 1).
  static std::uint64_t frameCount();
};

}  // namespace gloam
