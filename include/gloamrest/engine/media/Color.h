#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// A colour with alpha, each channel from 0 to 1. In scene data:
// {"r": 1, "g": 0.8, "b": 0.2, "a": 1}; a channel left out keeps its default.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend constexpr bool operator==(Color, Color) = default;
  static void Reflect(TypeBuilder<Color>& t);
};

}  // namespace gloam
