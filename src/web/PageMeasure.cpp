/*
 * Asks the page's canvas how wide a text is and keeps the answer, so that a text drawn again need
 * not cross into JavaScript. Width and LineHeight scale one measurement, while ExactWidth measures
 * anew for each size; all are const and keep their caches in mutable members.
 */
#include "PageMeasure.h"

#include <emscripten.h>

namespace gloamrest::web {
namespace {

constexpr int kMeasureSize = 64;   // as the window measures
constexpr float kWidthMargin = 1.04f;
constexpr std::size_t kMostCached = 8192;

// The width in pixels of UTF-8 `text` in the page's font at `size`.
EM_JS(double, gloam_page_measure, (const char* text, int length, int size), {
  return Module.gloamrestMeasure(UTF8ToString(text, length), size);
});
// Pixels from one line's top to the next at `size`.
EM_JS(double, gloam_page_line_skip, (int size), { return Module.gloamrestLineSkip(size); });

}  // namespace

float PageMeasure::Width(std::string_view text, float size) const {
  if (text.empty()) return 0;
  key_.assign(text);
  auto it = widths_.find(key_);
  if (it == widths_.end()) {
    if (widths_.size() > kMostCached) widths_.clear();
    const float w = static_cast<float>(gloam_page_measure(text.data(), static_cast<int>(text.size()), kMeasureSize));
    it = widths_.emplace(key_, w).first;
  }
  // A text 128 pixels wide at 64 comes to 34.28 at size 16: 128 * 16 / 64 is 32, times 1.04, plus
  // 1.
  return it->second * size / kMeasureSize * kWidthMargin + 1;
}

float PageMeasure::ExactWidth(std::string_view text, int size) const {
  if (text.empty()) return 0;
  key_.assign(text);
  // The separator keeps "a1" at size 2 apart from "a" at size 12.
  key_ += '\x1f';
  key_ += std::to_string(size);
  auto it = exact_.find(key_);
  if (it == exact_.end()) {
    if (exact_.size() > kMostCached) exact_.clear();
    it = exact_.emplace(key_, static_cast<float>(gloam_page_measure(text.data(), static_cast<int>(text.size()), size))).first;
  }
  return it->second;
}

float PageMeasure::LineHeight(float size) const {
  if (lineSkip_ <= 0) lineSkip_ = static_cast<float>(gloam_page_line_skip(kMeasureSize));
  return lineSkip_ * size / kMeasureSize;
}

}  // namespace gloamrest::web
