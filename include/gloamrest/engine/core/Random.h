#pragma once

#include <cstdint>

namespace gloam {

// The engine's one seeded generator. Every game draw goes through it so that a
// seed and an input log replay a match exactly.
class Random {
public:
  // Uniform integer in [min, max); min when max <= min.
  static int Range(int min, int max);
  // Uniform float in [min, max], both ends reachable.
  static float Range(float min, float max);
  // Uniform float in [0, 1].
  static float value();
  static void InitState(std::uint32_t seed);
};

}  // namespace gloam
