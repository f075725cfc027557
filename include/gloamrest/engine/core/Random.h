#pragma once

#include <cstdint>

namespace gloam {

/// The current engine's one seeded generator (EngineOptions::seed). Every game draw goes
/// through it so that a seed and an input log replay a match exactly; the draws are the
/// same on every standard library. Every call throws std::logic_error when no engine is
/// current on this thread.
class Random {
public:
  /// Uniform integer in [min, max); min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in [min, max], both ends reachable.
  static float Range(float min, float max);
  /// Uniform float in [0, 1].
  static float value();
  /// Seeds the generator again; what follows replays as from an engine of that seed.
  static void InitState(std::uint32_t seed);
};

}  // namespace gloam
