#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A colour with alpha, each channel from 0 to 1 (opaque white by default).
/// In scene data: {"r": 1, "g": 0.8, "b": 0.2, "a": 1}; a channel left out
/// keeps its default, an unknown key is a load error, and values outside 0..1
/// are kept as written.
struct Color {
  /// Red.
  float r = 1;
  /// Green.
  float g = 1;
  /// Blue.
  float b = 1;
  /// Alpha: 1 opaque, 0 clear.
  float a = 1;

  /// Channel by channel, exactly.

  friend constexpr bool operator==(Color, Color) = default;
  /// Scene-data fields: r, g, b, a.
  static void Reflect(TypeBuilder<Color>& t);
};

}  // namespace gloam
