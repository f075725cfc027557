#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace gloam {
class Engine;
}

namespace gloamrest::desktop {
class Painter;
}

namespace gloamrest::offscreen {

// A picture in memory: 3 bytes a pixel (red, green, blue), rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The window's picture of an engine, painted without a window or a display:
// the shared frame description (world and canvas drawers) put on an SDL
// software renderer over a surface in memory by the window's own Painter, so
// it is what gloamrest-desktop shows at the same screen size.
class OffscreenPicture {
public:
  // Throws std::runtime_error when the font engine cannot start. Without a
  // font file (none given and no DejaVu Sans found) texts are left out.
  explicit OffscreenPicture(std::string fontFile = {});
  ~OffscreenPicture();
  OffscreenPicture(const OffscreenPicture&) = delete;
  OffscreenPicture& operator=(const OffscreenPicture&) = delete;

  // Follows `engine` from now on (another engine, or the same one afresh):
  // what the picture keeps of earlier frames starts empty.
  void Restart(gloam::Engine& engine);
  // After each of the engine's Steps: the trail, pop-ups, shake and the end
  // of a life are answers to what happened in the frames between pictures.
  void Follow(gloam::Engine& engine);
  // Lets go of everything that refers to the engine (before it goes).
  void Forget();

  // Paints the engine's current frame at its screen size. Throws
  // std::runtime_error with SDL's reason when the picture cannot be made.
  const RgbImage& Paint(gloam::Engine& engine);

private:
  struct Watch;  // what follows one engine
  void Resize(int width, int height);

  std::string fontFile_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<desktop::Painter> painter_;
  std::unique_ptr<Watch> watch_;
  RgbImage image_;
};

}  // namespace gloamrest::offscreen
