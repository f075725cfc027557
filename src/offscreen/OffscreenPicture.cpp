/*
 * Paints an engine's frame into memory through an SDL software renderer. Follow feeds each frame
 * to a view, and Paint turns that view into a draw list, draws it on a surface and copies the
 * pixels out. The view survives a size change while the surface, renderer and painter are rebuilt.
 * Work on fonts happens under one lock for the whole process.
 */
#include "OffscreenPicture.h"

#include <mutex>
#include <stdexcept>

#include <SDL.h>
#include <SDL_ttf.h>

#include <gloamrest/engine/core/Engine.h>
#include "DrawList.h"
#include "GameView.h"
#include "Painter.h"

namespace gloamrest::offscreen {
namespace {

// SDL_ttf shares one FreeType library among its fonts, and FreeType lets one
// thread at a time use it: pictures of engines on several threads take turns.
std::mutex& FontEngine() {
  static std::mutex lock;
  return lock;
}

std::runtime_error SdlError(const char* what) {
  return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

// The shared frame, followed rather than stepped: the environment steps the engine.
struct OffscreenPicture::Watch {
  explicit Watch(gloam::Engine& engine) : view(engine) {}
  frontend::GameView view;
};

OffscreenPicture::OffscreenPicture(std::string fontFile)
    : fontFile_(fontFile.empty() ? desktop::Painter::FindFont() : std::move(fontFile)) {
  // TTF_Init counts its calls, so each picture that was constructed owes one TTF_Quit, made in the
  // destructor.
  std::lock_guard lock(FontEngine());
  if (TTF_Init() != 0) throw SdlError("the font engine did not start");
}

OffscreenPicture::~OffscreenPicture() {
  // The view goes first because it holds a plain pointer to the painter.
  watch_.reset();
  std::lock_guard lock(FontEngine());
  painter_.reset();  // its textures and fonts before the renderer and the font engine
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  TTF_Quit();
}

void OffscreenPicture::Restart(gloam::Engine& engine) {
  watch_ = std::make_unique<Watch>(engine);
  // Before the first Paint there is no painter and this passes null; Resize hands the view the
  // real one.
  watch_->view.SetMeasure(painter_.get());
}

void OffscreenPicture::Follow(gloam::Engine& engine) {
  if (!watch_) Restart(engine);
  watch_->view.Follow();
}

void OffscreenPicture::Forget() { watch_.reset(); }

void OffscreenPicture::Resize(int width, int height) {
  if (surface_ && surface_->w == width && surface_->h == height) return;
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  // Cleared at once, so that a throw below does not leave the destructor a renderer that is
  // already destroyed.
  renderer_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!surface_) throw SdlError("no memory for the picture");
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) throw SdlError("the software renderer did not start");
  painter_ = std::make_unique<desktop::Painter>(renderer_, fontFile_);
  if (watch_) watch_->view.SetMeasure(painter_.get());
  image_.width = width;
  image_.height = height;
  image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
}

const RgbImage& OffscreenPicture::Paint(gloam::Engine& engine) {
  std::lock_guard lock(FontEngine());
  if (!watch_) Restart(engine);
  const int width = engine.screenWidth();
  const int height = engine.screenHeight();
  if (width <= 0 || height <= 0) throw std::runtime_error("the engine's screen has no size to paint");
  // Resize comes before Build, so the view measures text with the painter that will draw it.
  Resize(width, height);
  const frontend::DrawList& list = watch_->view.Build();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  painter_->Paint(list);
  // A pitch of width * 3 packs the rows without padding: at 800 pixels wide, each row takes 2400
  // bytes.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image_.pixels.data(), width * 3) != 0)
    throw SdlError("the picture could not be read back");
  return image_;
}

}  // namespace gloamrest::offscreen
