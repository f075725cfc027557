#include "TextFit.h"

#include <algorithm>
#include <cmath>

namespace gloamrest::desktop {
namespace {

// Greedy wrap at spaces; false when a single word is wider than the box.
bool Wrap(std::string_view text, float boxW, float size, const TextMeasure& m, std::vector<std::string_view>& lines,
          float& widest) {
  lines.clear();
  widest = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && text[start] == ' ') ++start;
    if (start >= text.size()) break;
    std::size_t end = start;  // one past the last word that fits
    float lineW = 0;
    std::size_t at = start;
    while (at < text.size()) {
      std::size_t wordEnd = text.find(' ', at);
      if (wordEnd == std::string_view::npos) wordEnd = text.size();
      const float w = m.Width(text.substr(start, wordEnd - start), size);
      if (w > boxW) {
        if (end == start) return false;  // this word alone does not fit
        break;
      }
      end = wordEnd;
      lineW = w;
      at = wordEnd;
      while (at < text.size() && text[at] == ' ') ++at;
    }
    lines.push_back(text.substr(start, end - start));
    widest = std::max(widest, lineW);
    start = end;
  }
  return true;
}

}  // namespace

FittedText FitText(std::string_view text, float boxW, float boxH, float wanted, float smallest, const TextMeasure& m) {
  FittedText out;
  smallest = std::max(1.0f, smallest);
  float size = std::max(smallest, std::floor(wanted));
  const bool spaced = text.find(' ') != std::string_view::npos;
  std::vector<std::string_view> lines;
  for (;;) {
    const float lineH = m.LineHeight(size);
    const float oneW = m.Width(text, size);
    if (oneW <= boxW && lineH <= boxH * 1.05f) {
      out = {size, {text}, oneW, lineH};
      return out;
    }
    float widest = 0;
    if (spaced && Wrap(text, boxW, size, m, lines, widest) &&
        static_cast<float>(lines.size()) * lineH <= boxH * 1.05f) {
      out.size = size;
      out.lines = lines;
      out.width = widest;
      out.height = static_cast<float>(lines.size()) * lineH;
      return out;
    }
    if (size <= smallest) {
      out = {smallest, {text}, m.Width(text, smallest), m.LineHeight(smallest)};
      return out;
    }
    // About 6% a step: a few steps from any size, and no visible jump.
    size = std::max(smallest, std::min(size - 1, std::floor(size * 0.94f)));
  }
}

}  // namespace gloamrest::desktop
