#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "DrawList.h"
#include "PageMeasure.h"

namespace gloamrest::web {

// One text run as page.js draws it, laid out flat in wasm memory beside the
// frame's vertices (x, y as floats, then r, g, b, a bytes) and batches.
struct PageText {
  std::int32_t line = -1;  // the rendered line's id; -1: no text (a caret alone)
  float x = 0, y = 0, w = 0, h = 0;  // the box, screen pixels, top left origin
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  std::int32_t flags = 0;  // kAlignLeft | kCaret | kShadow
  std::int32_t spare = 0;
  static constexpr std::int32_t kAlignLeft = 1, kCaret = 2, kShadow = 4;
};

// Hands a DrawList to page.js to paint with WebGL, in draw order: the
// vertices and batches as they are, and a table of text runs whose lines
// page.js renders once per (text, size, colour, wrap) into textures. A line
// unused for two seconds is let go on both sides. The shrinking and wrapping
// of a line wider than its box is the window's painter's rule.
class PageFrame {
public:
  explicit PageFrame(const PageMeasure& measure) : measure_(measure) {}
  ~PageFrame();
  PageFrame(const PageFrame&) = delete;
  PageFrame& operator=(const PageFrame&) = delete;

  void Paint(const frontend::DrawList& list, int width, int height);

  // Lines rendered and held now (for tests of the cache).
  std::size_t lineCount() const { return lines_.size(); }

private:
  struct Line {
    int id = 0;
    std::uint64_t usedAt = 0;
  };
  PageText Flatten(const frontend::TextRun& run);
  int LineFor(const frontend::TextRun& run, int size, int wrap);

  const PageMeasure& measure_;
  std::unordered_map<std::string, Line> lines_;
  std::vector<int> freeIds_;
  int nextId_ = 0;
  std::string key_;
  std::uint64_t frame_ = 0;
  std::vector<PageText> texts_;
};

}  // namespace gloamrest::web
