/*
 * Breaks simple shapes into coloured triangles and appends them to a DrawList's vertices. The
 * larger shapes are built from the smaller ones, and Tri is where the vertices are finally added,
 * so their number stays a multiple of three. Nothing here closes a batch: the triangles join the
 * open run until the list closes it, and later shapes lie over earlier ones.
 */
#pragma once

#include <cmath>

#include "DrawList.h"

namespace gloamrest::frontend::paint {

// Channels run from 0 to 1, are clamped and then rounded, so 0.5 becomes 128.
inline Colour Rgba(float r, float g, float b, float a = 1) {
  auto c = [](float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255)); };
  return {c(r), c(g), c(b), c(a)};
}
// Scales the colour and keeps the alpha. Only the upper end is clamped (200 at 1.5 gives 255), so
// k must not be negative.
inline Colour Shade(Colour c, float k) {
  auto m = [k](std::uint8_t v) { return static_cast<std::uint8_t>(std::fmin(255.0f, v * k)); };
  return {m(c.r), m(c.g), m(c.b), c.a};
}
// t must lie within 0 to 1, as it is not clamped. From 100 to 200 at 0.25 gives 125; the alpha is
// blended too.
inline Colour Mix(Colour a, Colour b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x + (y - x) * t); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}
// Replaces the alpha instead of scaling it, and cuts the fraction off: 0.5 gives 127.
inline Colour WithAlpha(Colour c, float a) {
  c.a = static_cast<std::uint8_t>(std::fmin(255.0f, std::fmax(0.0f, a * 255)));
  return c;
}

inline void Tri(DrawList& d, PointF a, PointF b, PointF c, Colour ca, Colour cb, Colour cc) {
  d.vertices.push_back({a, ca});
  d.vertices.push_back({b, cb});
  d.vertices.push_back({c, cc});
}
inline void Tri(DrawList& d, PointF a, PointF b, PointF c, Colour color) { Tri(d, a, b, c, color, color, color); }

// A quad given corner by corner (a b c d around), one colour per edge pair: top and bottom.
inline void Quad(DrawList& d, PointF a, PointF b, PointF c, PointF e, Colour top, Colour bottom) {
  // Both triangles share the diagonal from a to c, so those corners need the same colours in each
  // for the shading to meet.
  Tri(d, a, b, c, top, top, bottom);
  Tri(d, a, c, e, top, bottom, bottom);
}

inline void Rect(DrawList& d, RectF r, Colour top, Colour bottom) {
  Quad(d, {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, top, bottom);
}
inline void Rect(DrawList& d, RectF r, Colour color) { Rect(d, r, color, color); }

inline void Disc(DrawList& d, PointF c, float rx, float ry, Colour inner, Colour outer, int segments = 20) {
  constexpr float kTau = 6.2831853f;
  // A fan around the centre, blending from inner to outer; 20 segments span 18 degrees each.
  for (int i = 0; i < segments; ++i) {
    const float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
    Tri(d, c, {c.x + rx * std::cos(a0), c.y + ry * std::sin(a0)}, {c.x + rx * std::cos(a1), c.y + ry * std::sin(a1)},
        inner, outer, outer);
  }
}
inline void Disc(DrawList& d, PointF c, float r, Colour color, int segments = 20) {
  Disc(d, c, r, r, color, color, segments);
}

// A line as a quad of `width` pixels.
inline void Line(DrawList& d, PointF a, PointF b, float width, Colour color) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // Too short to have a direction, and the division by len below needs one.
  if (len < 1e-3f) return;
  // Half the width, at right angles to the line: from (0, 0) to (10, 0) at width 4 this is (0, 2),
  // so the quad spans y -2 to 2.
  const float nx = -dy / len * width / 2;
  const float ny = dx / len * width / 2;
  Quad(d, {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}, color, color);
}

// A rectangle with rounded corners; `top` and `bottom` shade it from top to bottom.
inline void RoundRect(DrawList& d, RectF r, float radius, Colour top, Colour bottom) {
  // A 100 by 20 box asked for radius 15 gets 10, which keeps the corners from overlapping.
  radius = std::fmin(radius, std::fmin(r.w, r.h) / 2);
  if (radius < 1) return Rect(d, r, top, bottom);
  auto at = [&](float y) { return Mix(top, bottom, r.h > 0 ? (y - r.y) / r.h : 0); };
  // A full-width middle band and two strips inset by the radius leave just the four corners open.
  // All take their colours from at(), so the seams match.
  Rect(d, {r.x, r.y + radius, r.w, r.h - 2 * radius}, at(r.y + radius), at(r.y + r.h - radius));
  Rect(d, {r.x + radius, r.y, r.w - 2 * radius, radius}, top, at(r.y + radius));
  Rect(d, {r.x + radius, r.y + r.h - radius, r.w - 2 * radius, radius}, at(r.y + r.h - radius), bottom);
  constexpr int kSteps = 6;
  constexpr float kQuarter = 1.5707963f;
  const PointF corners[4] = {{r.x + radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + r.h - radius}};
  // Angles grow clockwise on screen because y points down, so the top left corner covers the third
  // quarter, from 180 to 270 degrees.
  const float starts[4] = {2 * kQuarter, 3 * kQuarter, 0, kQuarter};
  for (int k = 0; k < 4; ++k) {
    const Colour c = at(corners[k].y);
    for (int i = 0; i < kSteps; ++i) {
      const float a0 = starts[k] + kQuarter * static_cast<float>(i) / kSteps;
      const float a1 = starts[k] + kQuarter * static_cast<float>(i + 1) / kSteps;
      Tri(d, corners[k], {corners[k].x + radius * std::cos(a0), corners[k].y + radius * std::sin(a0)},
          {corners[k].x + radius * std::cos(a1), corners[k].y + radius * std::sin(a1)}, c);
    }
  }
}

// An outline `width` pixels wide just inside the rectangle.
inline void Frame(DrawList& d, RectF r, float width, Colour color) {
  Rect(d, {r.x, r.y, r.w, width}, color);
  Rect(d, {r.x, r.y + r.h - width, r.w, width}, color);
  // The sides stop short of the top and bottom bars, so a translucent colour is not laid twice at
  // the corners.
  Rect(d, {r.x, r.y + width, width, r.h - 2 * width}, color);
  Rect(d, {r.x + r.w - width, r.y + width, width, r.h - 2 * width}, color);
}

}  // namespace gloamrest::frontend::paint
