#pragma once

#include <string>
#include <unordered_map>

#include "TextFit.h"

namespace gloamrest::web {

// Text widths in the page's font, from the canvas's measureText: measured
// once per text at one size and scaled, with the window's margin, so that the
// canvas fits its texts in the page as it does in the window.
class PageMeasure final : public frontend::TextMeasure {
public:
  float Width(std::string_view text, float size) const override;
  float LineHeight(float size) const override;
  // The width of `text` at exactly `size` pixels (what the painter checks a
  // line against its box with), cached per text and size.
  float ExactWidth(std::string_view text, int size) const;

private:
  mutable std::unordered_map<std::string, float> widths_;  // at kMeasureSize
  mutable std::unordered_map<std::string, float> exact_;
  mutable std::string key_;
  mutable float lineSkip_ = 0;
};

}  // namespace gloamrest::web
