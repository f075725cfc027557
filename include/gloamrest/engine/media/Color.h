#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A colour with alpha, each channel from 0 to 1 (opaque white by default).
/// In scene data: {"r": 1, "g": 0.8, "b": 0.2, "a": 1}; a channel left out
/// keeps its default, an unknown key is a load error, and values outside 0..1
/// are kept as written.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend constexpr bool operator==(Color, Color) = default;
  /// Scene-data fields: r, g, b, a.
  static void Reflect(TypeBuilder<Color>& t);
};

}  // namespace gloam
