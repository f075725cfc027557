#pragma once

#include <cstdint>

namespace gloamrest::frontend {

// The plain values a frame is described in, owned by no toolkit: each
// front-end turns them into its own (SDL's vertices, a canvas's paths).
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct PointF {
  float x = 0, y = 0;
};

// Pixels, top left origin.
struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
};

// One corner of a triangle: where it is and its colour; colours blend across the triangle.
struct Vertex {
  PointF position;
  Colour color;
};

}  // namespace gloamrest::frontend
