#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <SDL.h>

#include <gloamrest/engine/core/Engine.h>
#include "DesktopOptions.h"
#include "FrontendNames.h"
#include "GameView.h"
#include "InputScript.h"
#include "Painter.h"
#include "audio/DesktopAudio.h"

namespace gloamrest::autoplay {
class AutoPlayer;
}

namespace gloamrest::desktop {

// The sentence and exit code for a machine without a display.
inline constexpr const char* kNoDisplay =
    "no display: set DISPLAY, or run `gloamrest play` for a headless match";
inline constexpr int kNoDisplayExit = 2;

// Gloamrest in an SDL window, a host written on the library's public API
// only. Each frame: the window's events and any scripted input reach the
// engine, the engine steps one frame at its target frame rate, and the frame
// is drawn from what the engine holds (DrawView), then held to the frame-rate
// cap.
class DesktopApp {
public:
  // Whether a window can open here (an X or Wayland display, or a video
  // driver named in SDL_VIDEODRIVER).
  static bool HasDisplay();

  // Opens the window on the menu (and starts the match --level asks for);
  // throws DesktopError with what to do.
  explicit DesktopApp(DesktopOptions options);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // One frame; false once the window should close (closed, quit, --frames done).
  // With `capture` the frame's pixels are kept (see captured()).
  bool Frame(bool capture = false);
  // Frames until the window closes; writes --screenshot. The exit code.
  int Run();

  // Writes the captured frame as PNG; false (with a message) when it cannot.
  bool SaveCapture(const std::string& path) const;
  // The pixels of the last frame run with `capture` (RGB, 3 bytes a pixel), or null.
  const SDL_Surface* captured() const { return captured_; }

  gloam::Engine& engine() { return *engine_; }
  SDL_Window* window() { return window_; }
  long frames() const { return frames_; }
  HostInput& input() { return view_->input(); }
  const WorldFeedback& feedback() const { return view_->feedback(); }

  // Builds what to draw for the engine's current state, without drawing it
  // (what the benchmark measures).
  const DrawList& BuildFrame();
  // Where the last frame put the canvas's widgets (with --layout, its report too).
  const FrameLayout& layout() const { return view_->layout(); }
  // Writes the last frame's layout report; false (with a message) when it cannot.
  bool SaveLayout(const std::string& path) const;

private:
  void OpenWindow();
  void StartMatch();
  void HandleEvent(const SDL_Event& event);
  void ToggleFullScreen();
  void ApplyEngineScreen();  // the game asked for another resolution
  void ReportSize();         // the window's size becomes the engine's screen
  void Pace();

  DesktopOptions options_;
  std::unique_ptr<gloam::Engine> engine_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<GameView> view_;  // the frame every host runs; holds the input
  std::unique_ptr<DesktopAudio> audio_;  // before SDL_Quit, so held apart
  std::unique_ptr<autoplay::AutoPlayer> bot_;
  std::optional<InputScript> script_;
  SDL_Surface* captured_ = nullptr;

  long frames_ = 0;
  bool closed_ = false;
  int screenWidth_ = 0;  // what the window last told the engine
  int screenHeight_ = 0;
  bool fullScreen_ = false;
  std::uint64_t nextFrameAt_ = 0;  // performance counter ticks
};

}  // namespace gloamrest::desktop
