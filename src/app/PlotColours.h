#pragma once

#include <string_view>

#include "app/Picture.h"

namespace gloamrest::app {

// One colour per kind of zombie, pickup and skill, the same in every picture.
inline Colour ColourOf(std::string_view what) {
  if (what == "plain") return {0.22, 0.45, 0.80};
  if (what == "jumping") return {0.95, 0.55, 0.10};
  if (what == "boss") return {0.55, 0.20, 0.70};
  if (what == "telekinetic") return {0.05, 0.60, 0.55};
  if (what == "pickup") return {0.30, 0.70, 0.25};
  if (what == "hands") return {0.80, 0.35, 0.20};
  if (what == "shield") return {0.20, 0.35, 0.60};
  if (what == "spears") return {0.55, 0.50, 0.05};
  if (what == "wind") return {0.35, 0.70, 0.90};
  return {0.4, 0.4, 0.4};
}

// A palette for series that are not kinds (the cells of a study).
inline Colour PaletteColour(std::size_t i) {
  static constexpr Colour kPalette[] = {{0.22, 0.45, 0.80}, {0.90, 0.45, 0.10}, {0.20, 0.62, 0.30},
                                        {0.80, 0.20, 0.25}, {0.55, 0.35, 0.75}, {0.55, 0.35, 0.25},
                                        {0.90, 0.45, 0.70}, {0.45, 0.45, 0.45}, {0.70, 0.70, 0.10},
                                        {0.10, 0.70, 0.80}};
  return kPalette[i % std::size(kPalette)];
}

}  // namespace gloamrest::app
