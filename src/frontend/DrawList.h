#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DrawTypes.h"

namespace gloamrest::frontend {

// A line of text to draw: the front-end's painter renders it with its font,
// shrunk to fit its box when it is wider.
struct TextRun {
  std::string_view text;  // points into the engine's widgets or the builder's captions
  RectF box{};        // screen pixels, top left origin
  float size = 16;        // pixel height of the font
  Colour color{255, 255, 255, 255};
  bool alignLeft = false;  // else centred
  bool caret = false;      // an input field's caret after the text
  bool fitted = false;     // laid out already (size and line final): drawn as it stands
};

// The key a painter caches a rendered line under: the text, its wrap width,
// size and colour (the alpha is applied when drawn). Written into `key`, so
// that a frame's lookups reuse one string.
inline void TextLineKey(const TextRun& run, int size, int wrapWidth, std::string& key) {
  key.assign(run.text);
  key += '\x1f';
  key += std::to_string(wrapWidth);
  key += '\x1f';
  key += std::to_string(size);
  key += '\x1f';
  key += std::to_string((run.color.r << 16) | (run.color.g << 8) | run.color.b);
}

// One frame's drawing, in order: triangle runs and text lines. Built from the
// engine's state without touching the GPU, so that it can be measured alone.
struct DrawList {
  struct Batch {
    enum class Kind { Triangles, Text } kind;
    int first;  // into vertices (Triangles) or texts (Text)
    int count;
  };
  std::vector<Vertex> vertices;  // three per triangle
  std::vector<TextRun> texts;
  std::vector<Batch> batches;

  void Clear() {
    vertices.clear();
    texts.clear();
    batches.clear();
    closed_ = 0;
  }
  // Marks the vertices added since the last batch as a triangle run.
  void CloseTriangles() {
    const int end = static_cast<int>(vertices.size());
    if (end > closed_) batches.push_back({Batch::Kind::Triangles, closed_, end - closed_});
    closed_ = end;
  }
  void AddText(const TextRun& run) {
    CloseTriangles();
    texts.push_back(run);
    batches.push_back({Batch::Kind::Text, static_cast<int>(texts.size()) - 1, 1});
  }

private:
  int closed_ = 0;  // vertices before this are in a batch already
};

}  // namespace gloamrest::frontend
