/*
 * Opens a desktop window on a temporary profile, drives it with SDL mouse events and reads colours
 * back from what it drew. A test calls Open first, since the helpers that run frames, send events
 * or look at the picture go through app_. Mouse only queues an event, so a frame has to run before
 * it can take effect, and Run captures just its last frame, which At then samples. Window points
 * count y downwards, and engine positions are flipped by Pixel on the way.
 */
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/world/Camera.h>
#include "DesktopApp.h"
#include "WorldDrawer.h"

namespace gloamrest::desktop::testing {

// A window on a throw-away profile, under the test's X server.
class DesktopFixture : public ::testing::Test {
public:
  static constexpr int kWidth = 960;
  // Pixel flips y with this height, so Pixel, CentreOf and Projected fit only a window opened at
  // kHeight.
  static constexpr int kHeight = 540;

  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name holds its index after a slash
    // The process id and the test name keep tests running side by side out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() / ("gloamrest-desktop-" + std::to_string(::getpid()) + "-" + name);
    // Process ids come round again, so a folder left by a killed run is cleared first.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    // The app is closed before its profile is deleted from under it.
    app_.reset();
    std::filesystem::remove_all(root_);
  }

  DesktopOptions Options() const {
    DesktopOptions o;
    o.profileDir = (root_ / "profile").string();
    o.width = kWidth;
    o.height = kHeight;
    return o;
  }
  DesktopApp& Open(DesktopOptions options) {
    // Without this the new app would be built while the old one was still alive, since the
    // assignment destroys the old one last.
    app_.reset();
    app_ = std::make_unique<DesktopApp>(std::move(options));
    return *app_;
  }
  DesktopApp& Open() { return Open(Options()); }

  // Runs frames; the last one is captured.
  void Run(int frames) {
    // A failed assertion returns from Run only; the calling test goes on.
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(app_->Frame(i + 1 == frames)) << "the window closed early";
  }

  // Window pixel of an engine screen point (y up).
  static SDL_Point Pixel(gloam::Vector2 screen) {
    // A screen y of 100.5 gives 540 - 100.5 = 439.5, so row 439.
    return {static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(kHeight - screen.y))};
  }
  static SDL_Point CentreOf(const gloam::SceneObject& widget) {
    return Pixel(widget.GetComponent<gloam::ui::Rect>()->screenArea().center());
  }
  SDL_Point Projected(gloam::Vector3 world) const {
    const gloam::Vector3 s = app_->engine().mainCamera()->WorldToScreenPoint(world);
    return Pixel({s.x, s.y});
  }

  SDL_Color At(SDL_Point p) const {
    const SDL_Surface* s = app_->captured();
    // No capture, or a point outside it, gives alpha 0, which a real pixel's 255 tells apart.
    if (!s || p.x < 0 || p.y < 0 || p.x >= s->w || p.y >= s->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const Uint8*>(s->pixels) + p.y * s->pitch + p.x * 3;
    return {row[0], row[1], row[2], 255};
  }

  // The colour, lit or shaded: a multiple of it within a few levels.
  static ::testing::AssertionResult LooksLike(SDL_Color pixel, SDL_Color colour) {
    const float p[3] = {float(pixel.r), float(pixel.g), float(pixel.b)};
    const float c[3] = {float(colour.r), float(colour.g), float(colour.b)};
    // The least-squares factor: pixel (100, 50, 25) against colour (200, 100, 50) gives 26250 /
    // 52500 = 0.5, and each channel then fits exactly. A black colour gives 0 / 0, which fails the
    // range test.
    const float k = (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    bool close = k > 0.4f && k < 1.05f;
    for (int i = 0; i < 3; ++i) close = close && std::fabs(p[i] - k * c[i]) < 20;
    if (close) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b)
                                         << ") is not a shade of (" << int(colour.r) << ", " << int(colour.g) << ", "
                                         << int(colour.b) << ")";
  }

  // A real mouse click or drag, through the window's event queue.
  void Mouse(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(app_->window());
      e.motion.x = p.x;
      e.motion.y = p.y;
      // The left button is reported as held, so a motion is a drag.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(app_->window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = p.x;
      e.button.y = p.y;
    }
    SDL_PushEvent(&e);
  }
  void Click(SDL_Point p) {
    Mouse(SDL_MOUSEBUTTONDOWN, p);
    // Press and release get a frame each, so a click costs two frames.
    Run(1);
    Mouse(SDL_MOUSEBUTTONUP, p);
    Run(1);
  }

  std::filesystem::path root_;
  std::unique_ptr<DesktopApp> app_;
};

}  // namespace gloamrest::desktop::testing
