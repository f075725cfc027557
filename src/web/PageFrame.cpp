#include "PageFrame.h"

#include <algorithm>
#include <cmath>

#include <emscripten.h>

namespace gloamrest::web {
namespace {

constexpr std::uint64_t kKeepFrames = 120;  // as the window keeps its lines

static_assert(sizeof(frontend::Vertex) == 12, "page.js reads a vertex as x, y floats and r, g, b, a bytes");
static_assert(sizeof(frontend::DrawList::Batch) == 12, "page.js reads a batch as kind, first, count");
static_assert(sizeof(PageText) == 32, "page.js reads a text run as eight 32-bit fields");

// page.js renders line `id` (wrapped at `wrap` pixels when not 0) into a texture.
EM_JS(void, gloam_page_new_line, (int id, const char* text, int length, int size, int r, int g, int b, int wrap), {
  Module.gloamrestNewLine(id, UTF8ToString(text, length), size, r, g, b, wrap);
});
EM_JS(void, gloam_page_drop_line, (int id), { Module.gloamrestDropLine(id); });
// The frame: pointers into wasm memory, which page.js reads through views it
// remakes only when the memory grew.
EM_JS(void, gloam_page_paint, (const void* vertices, int vertexCount, const void* batches, int batchCount,
                               const void* texts, int width, int height), {
  Module.gloamrestPaint(HEAPU8, vertices, vertexCount, batches, batchCount, texts, width, height);
});

}  // namespace

PageFrame::~PageFrame() = default;

int PageFrame::LineFor(const frontend::TextRun& run, int size, int wrap) {
  frontend::TextLineKey(run, size, wrap, key_);
  auto it = lines_.find(key_);
  if (it == lines_.end()) {
    Line line;
    if (!freeIds_.empty()) {
      line.id = freeIds_.back();
      freeIds_.pop_back();
    } else {
      line.id = nextId_++;
    }
    gloam_page_new_line(line.id, run.text.data(), static_cast<int>(run.text.size()), size, run.color.r, run.color.g,
                        run.color.b, wrap);
    it = lines_.emplace(key_, line).first;
  }
  it->second.usedAt = frame_;
  return it->second.id;
}

PageText PageFrame::Flatten(const frontend::TextRun& run) {
  PageText t;
  t.x = run.box.x;
  t.y = run.box.y;
  t.w = run.box.w;
  t.h = run.box.h;
  t.r = run.color.r;
  t.g = run.color.g;
  t.b = run.color.b;
  t.a = run.color.a;
  t.flags = (run.alignLeft ? PageText::kAlignLeft : 0) | (run.caret ? PageText::kCaret : 0) |
            (run.color.r + run.color.g + run.color.b > 300 ? PageText::kShadow : 0);
  if (run.text.empty()) {
    t.line = -1;  // a caret alone, or nothing (page.js skips a run with neither)
    return t;
  }
  // As the window's painter: shrink a line wider than its box; a long
  // sentence that would get too small goes on two lines instead.
  int size = std::max(6, static_cast<int>(std::floor(run.size)));
  int wrap = 0;
  if (!run.fitted) {
    const float w = measure_.ExactWidth(run.text, size);
    if (w > run.box.w && w > 0) {
      const int fit = static_cast<int>(static_cast<float>(size) * run.box.w / w);
      if (fit < size / 2 && run.text.find(' ') != std::string_view::npos) {
        size = std::max(6, std::min(size / 2, static_cast<int>(run.box.h * 0.4f)));
        wrap = static_cast<int>(run.box.w);
      } else {
        size = std::max(6, fit);
      }
    }
  }
  t.line = LineFor(run, size, wrap);
  return t;
}

void PageFrame::Paint(const frontend::DrawList& list, int width, int height) {
  ++frame_;
  texts_.clear();
  for (const frontend::TextRun& run : list.texts) texts_.push_back(Flatten(run));
  gloam_page_paint(list.vertices.data(), static_cast<int>(list.vertices.size()), list.batches.data(),
                   static_cast<int>(list.batches.size()), texts_.data(), width, height);
  std::erase_if(lines_, [&](const auto& entry) {
    if (frame_ - entry.second.usedAt <= kKeepFrames) return false;
    gloam_page_drop_line(entry.second.id);
    freeIds_.push_back(entry.second.id);
    return true;
  });
}

}  // namespace gloamrest::web
