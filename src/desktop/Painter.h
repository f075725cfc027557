#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "DrawList.h"
#include "TextFit.h"

namespace gloamrest::desktop {

// Puts a DrawList on an SDL renderer: triangle runs as geometry, text lines
// through SDL_ttf with a cache of rendered lines (a line unused for a while is
// let go).
class Painter final : public TextMeasure {
public:
  Painter(SDL_Renderer* renderer, std::string fontFile);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Paint(const DrawList& list);

  // The font's widths, measured once per text at one size and scaled (what
  // the canvas fits its texts with).
  float Width(std::string_view text, float size) const override;
  float LineHeight(float size) const override;

  // The DejaVu Sans that fontconfig finds, else the usual Debian path; empty
  // when there is none.
  static std::string FindFont();

private:
  struct Line {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t usedAt = 0;
  };
  TTF_Font* Font(int size);
  const Line* Render(const TextRun& run, int size, int wrapWidth);  // wrapWidth 0: one line
  void DrawText(const TextRun& run);

  SDL_Renderer* renderer_;
  std::string fontFile_;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Line> lines_;
  std::string key_;
  mutable std::unordered_map<std::string, int> widths_;  // at kMeasureSize
  mutable std::string widthKey_;
  std::uint64_t frame_ = 0;
};

}  // namespace gloamrest::desktop
