/*
 * Draws the batches of a DrawList in their order, so later ones cover earlier ones, and measures
 * text for the code that lays it out. Fonts are opened on demand by size, and rendered lines are
 * kept as textures that Paint drops after a while without use. Measuring goes through the same
 * font cache but needs only one size. Without a usable font, triangles still draw, text is skipped
 * and the measures fall back to estimates.
 */
#include "Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace gloamrest::desktop {
namespace {

constexpr std::uint64_t kKeepFrames = 120;  // a line not drawn for two seconds is dropped
constexpr int kMeasureSize = 64;            // widths are measured at this size and scaled
// Hinting makes small sizes a little wider than a straight scale says.
constexpr float kWidthMargin = 1.04f;

}  // namespace

std::string Painter::FindFont() {
  // fc-match is run without a shell, with fixed arguments.
  if (FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans:style=Bold' 2>/dev/null", "r")) {
    std::array<char, 1024> buffer{};
    std::string path;
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) path += buffer.data();
    pclose(pipe);
    // The error_code overload reports a bad path as false instead of throwing.
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
  }
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

// The renderer is borrowed. It must outlive the painter, since destroying an SDL renderer also
// frees the textures that the destructor releases.
Painter::Painter(SDL_Renderer* renderer, std::string fontFile) : renderer_(renderer), fontFile_(std::move(fontFile)) {}

Painter::~Painter() {
  for (auto& [key, line] : lines_) SDL_DestroyTexture(line.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* Painter::Font(int size) {
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = fontFile_.empty() ? nullptr : TTF_OpenFont(fontFile_.c_str(), size);
  if (font) TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  // A failed open is stored as null too, so a missing font is not tried again on every call.
  fonts_[size] = font;
  return font;
}

// Finds the line in the cache or renders and stores it, and marks it as used in this frame. The
// pointer goes into lines_ and stays valid until Paint's clean-up at the end of the frame. Null
// means that nothing can be drawn; such failures are not cached, so the next frame tries again.
const Painter::Line* Painter::Render(const TextRun& run, int size, int wrapWidth) {
  frontend::TextLineKey(run, size, wrapWidth, key_);
  auto it = lines_.find(key_);
  if (it == lines_.end()) {
    TTF_Font* font = Font(size);
    if (!font) return nullptr;
    const std::string text(run.text);
    // Rendered opaque; DrawText applies the run's own alpha when it copies the texture.
    const SDL_Color colour{run.color.r, run.color.g, run.color.b, 255};
    SDL_Surface* surface = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, static_cast<Uint32>(wrapWidth))
                                         : TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!surface) return nullptr;
    Line line;
    line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    line.width = surface->w;
    line.height = surface->h;
    SDL_FreeSurface(surface);
    if (!line.texture) return nullptr;
    it = lines_.emplace(key_, line).first;
  }
  it->second.usedAt = frame_;
  return &it->second;
}

// Cached by text alone, because the size only scales the result. A text 320 wide at size 64, asked
// for at size 16, gives 320 * 16 / 64 = 80, then 83.2 with the margin and 84.2 with the extra
// pixel.
float Painter::Width(std::string_view text, float size) const {
  if (text.empty()) return 0;
  TTF_Font* font = const_cast<Painter*>(this)->Font(kMeasureSize);
  if (!font) return static_cast<float>(text.size()) * size * 0.6f;
  widthKey_.assign(text);
  auto it = widths_.find(widthKey_);
  if (it == widths_.end()) {
    // Texts that keep changing would grow the cache without end, so it is emptied as a whole and
    // refills as texts are measured again.
    if (widths_.size() > 8192) widths_.clear();
    int w = 0;
    if (TTF_SizeUTF8(font, widthKey_.c_str(), &w, nullptr) != 0) w = static_cast<int>(text.size()) * kMeasureSize * 3 / 5;
    it = widths_.emplace(widthKey_, w).first;
  }
  return static_cast<float>(it->second) * size / kMeasureSize * kWidthMargin + 1;
}

float Painter::LineHeight(float size) const {
  TTF_Font* font = const_cast<Painter*>(this)->Font(kMeasureSize);
  if (!font) return size * 1.17f;
  return static_cast<float>(TTF_FontLineSkip(font)) * size / kMeasureSize;
}

void Painter::DrawText(const TextRun& run) {
  if (run.text.empty() && !run.caret) return;
  int size = std::max(6, static_cast<int>(std::floor(run.size)));
  TTF_Font* font = Font(size);
  if (!font) return;
  // Shrink a line that is wider than its box; a long sentence that would get
  // too small goes on two lines instead.
  int wrap = 0;
  if (!run.text.empty() && !run.fitted) {
    int w = 0;
    const std::string text(run.text);
    if (TTF_SizeUTF8(font, text.c_str(), &w, nullptr) == 0 && w > run.box.w && w > 0) {
      // Take size 40 and a box 100 wide. A text 160 wide fits at 25, which is at least half the
      // size, so it stays on one line at 25. One 300 wide would fit at 13; if it has a space and
      // the box is 40 high, it wraps at 100 with size 16, the smaller of 20 and 40 * 0.4.
      const int fit = static_cast<int>(static_cast<float>(size) * run.box.w / static_cast<float>(w));
      if (fit < size / 2 && text.find(' ') != std::string::npos) {
        size = std::max(6, std::min(size / 2, static_cast<int>(run.box.h * 0.4f)));
        wrap = static_cast<int>(run.box.w);
      } else {
        size = std::max(6, fit);
      }
    }
  }
  // These values serve an empty run with a caret, which then stands at the left edge of the box. A
  // run with text replaces them below.
  float textWidth = 0;
  float textHeight = static_cast<float>(size);
  float x = run.box.x;
  float y = run.box.y + (run.box.h - textHeight) / 2;
  if (!run.text.empty()) {
    const Line* line = Render(run, size, wrap);
    if (!line) return;
    textWidth = static_cast<float>(line->width);
    textHeight = static_cast<float>(line->height);
    x = run.alignLeft ? run.box.x : run.box.x + (run.box.w - textWidth) / 2;
    // What still does not fit is cut at the box, rather than drawn over its neighbours.
    const SDL_Rect clip{static_cast<int>(run.box.x) - 2, static_cast<int>(run.box.y) - 2, static_cast<int>(run.box.w) + 4,
                        static_cast<int>(run.box.h) + 4};
    SDL_RenderSetClipRect(renderer_, &clip);
    // Centred again with the real height, which for a wrapped text covers all its lines.
    y = run.box.y + (run.box.h - textHeight) / 2;
    SDL_SetTextureAlphaMod(line->texture, run.color.a);
    // A dark shadow keeps light text readable on any background.
    if (run.color.r + run.color.g + run.color.b > 300) {
      // The same texture gives the shadow by being multiplied to black. The colour must go back to
      // white afterwards, because the texture is cached and the text itself is drawn from it next.
      SDL_SetTextureColorMod(line->texture, 0, 0, 0);
      SDL_SetTextureAlphaMod(line->texture, static_cast<Uint8>(run.color.a * 0.6f));
      const float off = std::max(1.0f, textHeight / 18);
      const SDL_FRect shadow{x + off, y + off, textWidth, textHeight};
      SDL_RenderCopyF(renderer_, line->texture, nullptr, &shadow);
      SDL_SetTextureColorMod(line->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(line->texture, run.color.a);
    }
    const SDL_FRect dst{x, y, textWidth, textHeight};
    SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
    // The clip is renderer state and would cut whatever is drawn next.
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  if (run.caret) {
    SDL_SetRenderDrawColor(renderer_, run.color.r, run.color.g, run.color.b, 255);
    const SDL_FRect caret{x + textWidth + 2, run.box.y + run.box.h * 0.2f, std::max(2.0f, run.box.h / 20), run.box.h * 0.6f};
    SDL_RenderFillRectF(renderer_, &caret);
  }
}

void Painter::Paint(const DrawList& list) {
  ++frame_;
  // Set on each call because blend mode is renderer state; the caret's filled rectangle uses it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const DrawList::Batch& b : list.batches) {
    if (b.kind == DrawList::Batch::Kind::Triangles) {
      // The shared description has its own vertex type: copied into SDL's, the buffer kept between frames.
      sdlVertices_.resize(static_cast<std::size_t>(b.count));
      for (int i = 0; i < b.count; ++i) {
        const frontend::Vertex& v = list.vertices[static_cast<std::size_t>(b.first + i)];
        sdlVertices_[static_cast<std::size_t>(i)] = {{v.position.x, v.position.y},
                                                     {v.color.r, v.color.g, v.color.b, v.color.a},
                                                     {0, 0}};
      }
      SDL_RenderGeometry(renderer_, nullptr, sdlVertices_.data(), b.count, nullptr, 0);
    } else
      DrawText(list.texts[static_cast<std::size_t>(b.first)]);
  }
  // Runs after all batches, when no pointer from Render is in use. A line last drawn in frame 10
  // survives frame 130 and goes in frame 131.
  std::erase_if(lines_, [&](auto& entry) {
    if (frame_ - entry.second.usedAt <= kKeepFrames) return false;
    SDL_DestroyTexture(entry.second.texture);
    return true;
  });
}

}  // namespace gloamrest::desktop
