/*
 * Runs the game in an SDL window, from start-up to shutdown. The constructor starts SDL, audio,
 * engine, view and window in that order, since each later part uses earlier ones, and then brings
 * up the menu and, if asked, a match. Run repeats Frame, which takes input, steps the engine,
 * plays its sounds, draws and paces. Window size travels both ways: ReportSize tells the engine
 * what the window has, and ApplyEngineScreen resizes the window when the game chose something
 * else. Both compare against the same remembered size.
 */
#include "DesktopApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <iostream>
#include <thread>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <gloamrest/autoplay/AutoPlayer.h>
#include <gloamrest/autoplay/MenuRoute.h>
#include <gloamrest/engine/core/Log.h>

namespace gloamrest::desktop {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The same default as the command line: $XDG_DATA_HOME/gloamrest, else ~/.local/share/gloamrest.
std::filesystem::path DefaultProfileDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "gloamrest";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "gloamrest";
  return std::filesystem::current_path() / ".gloamrest";
}

// "1280x720" as a stored resolution; nothing for "Current", "Default" or junk.
std::optional<std::pair<int, int>> ParseResolution(const std::string& text) {
  int w = 0;
  int h = 0;
  char x = 0;
  char rest = 0;
  // The fourth conversion catches trailing text: "1280x720" fills three items, "1280x720p" four
  // and "Current" none, so only the first passes.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 160 || h < 120 || w > 16384 ||
      h > 16384)
    return std::nullopt;
  return std::pair{w, h};
}

// SDL_ttf and SDL_image report through SDL's own error string, so this serves all three libraries.
std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

bool DesktopApp::HasDisplay() { return Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)) {
  if (!options_.script.empty()) script_ = InputScript::Load(options_.script);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw DesktopError(SdlError("cannot open the window (SDL)") + "; check DISPLAY, or run `gloamrest play`");
  if (TTF_Init() != 0) throw DesktopError(SdlError("cannot start the font renderer"));
  // IMG_Init returns the formats it has ready, not an error code, hence the test of the PNG bit.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) throw DesktopError(SdlError("cannot start the PNG writer"));
  audio_ = std::make_unique<DesktopAudio>();
  audio_->Open();  // without a device it says so once and the window runs silent

  gloam::EngineOptions engineOptions;
  engineOptions.profileDir = options_.profileDir.empty() ? DefaultProfileDir() : std::filesystem::path(options_.profileDir);
  if (!options_.settingsFile.empty()) engineOptions.settingsFile = options_.settingsFile;
  if (!options_.sceneDir.empty()) engineOptions.sceneDir = options_.sceneDir;
  engineOptions.seed = options_.seed;
  // Info lines are dropped unless --verbose was given; warnings and errors go to stderr either
  // way.
  engineOptions.logSink = [verbose = options_.verbose](const gloam::LogEntry& e) {
    if (e.level == gloam::LogLevel::Info && !verbose) return;
    const char* level = e.level == gloam::LogLevel::Error ? "error" : e.level == gloam::LogLevel::Warning ? "warning" : "log";
    std::cerr << "[" << level << "] " << e.text << "\n";
  };
  // The display's modes, largest last, as the settings' "Default" expects.
  for (int i = SDL_GetNumDisplayModes(0) - 1; i >= 0; --i) {
    SDL_DisplayMode mode;
    // SDL lists modes from largest to smallest, so counting down puts the largest last. A refresh
    // rate of 0 means unspecified and is taken as 60.
    if (SDL_GetDisplayMode(0, i, &mode) == 0)
      engineOptions.displayModes.push_back({mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60});
  }
  // Provisional values: ReportSize replaces them with the renderer's real output size once the
  // window is open.
  engineOptions.screenWidth = options_.width.value_or(kDefaultWidth);
  engineOptions.screenHeight = options_.height.value_or(kDefaultHeight);
  try {
    engine_ = std::make_unique<gloam::Engine>(std::move(engineOptions));
  } catch (const std::exception& e) {
    // Engine failures are rethrown as DesktopError, so start-up problems reach the caller as one
    // type.
    throw DesktopError(e.what());
  }
  view_ = std::make_unique<GameView>(*engine_);
  // SDL sends SDL_TEXTINPUT events only while text input is started, so the input side switches it
  // on and off here.
  view_->input().SetTextEntry([](bool on) {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  });

  // Comes after the engine and the view: the stored resolution is read from the engine's
  // preferences, and the view receives the font measure and the pixel scale.
  OpenWindow();
  try {
    engine_->LoadScene("menu");
  } catch (const std::exception& e) {
    throw DesktopError(e.what());
  }
  // This step goes straight to the engine instead of through the view, so AfterStep is called by
  // hand, as in StartMatch.
  engine_->Step(engine_->frameInterval());
  input().AfterStep();
  if (!options_.level.empty() || options_.autoplay) StartMatch();
}

// The order matters. The view goes before the painter it measures text with, the painter before
// its renderer, the renderer before the window, and audio before SDL_Quit. The bot and the engine
// are members destroyed after this body, the bot first because it is declared later.
DesktopApp::~DesktopApp() {
  if (engine_) engine_->Quit();
  view_.reset();
  if (captured_) SDL_FreeSurface(captured_);
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  audio_.reset();
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}

void DesktopApp::OpenWindow() {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  // Width and height must be set together, as the option parser does; only the width is tested.
  if (options_.width) {
    width = *options_.width;
    height = *options_.height;
  } else if (auto stored = ParseResolution(engine_->prefs().GetString("ResolutionSelected"))) {
    width = stored->first;
    height = stored->second;
  }
  // A window larger than the desktop would not show its edges.
  SDL_Rect usable;
  // Only a stored or default size is cut down to the usable desktop; a size given with --size is
  // kept.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && !options_.width) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  window_ = SDL_CreateWindow("Gloamrest", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw DesktopError(SdlError("cannot open the window"));
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  // Falls back to software drawing where no accelerated renderer can be made.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw DesktopError(SdlError("cannot draw in the window"));
  std::string font = options_.font.empty() ? Painter::FindFont() : options_.font;
  if (font.empty())
    std::cerr << "warning: no font found (install fonts-dejavu-core, or give --font FILE.ttf); text is not shown\n";
  painter_ = std::make_unique<Painter>(renderer_, std::move(font));
  view_->SetMeasure(painter_.get());
  view_->SetRecording(!options_.layout.empty());
  // Needs the renderer and the view's input, so it stays last.
  ReportSize();
}

// Takes the renderer's output size as the engine's screen. On a high-DPI display this exceeds the
// window size in which SDL reports the mouse: 2560 pixels across a 1280-wide window give a pixel
// scale of 2.
void DesktopApp::ReportSize() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // An empty output size leaves the last good one in force and also avoids handing the engine a
  // zero-sized screen.
  if (w <= 0 || h <= 0) return;
  input().SetPixelScale(ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1,
                        wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1);
  fullScreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Remembered so that ApplyEngineScreen can tell a change made by the game from the window's own
  // report.
  screenWidth_ = w;
  screenHeight_ = h;
  engine_->SetResolution(w, h, fullScreen_);
}

void DesktopApp::ApplyEngineScreen() {
  const int w = engine_->screenWidth();
  const int h = engine_->screenHeight();
  const bool full = engine_->fullScreen();
  // Equal values mean the game asked for nothing new, the usual case on each frame.
  if (w == screenWidth_ && h == screenHeight_ && full == fullScreen_) return;
  if (full) {
    SDL_DisplayMode mode{SDL_PIXELFORMAT_UNKNOWN, w, h, 0, nullptr};
    SDL_DisplayMode closest;
    // Without a close enough mode the window keeps the display mode it had.
    if (SDL_GetClosestDisplayMode(0, &mode, &closest)) SDL_SetWindowDisplayMode(window_, &closest);
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
  } else {
    // Full screen is left first so that the new size applies to the ordinary window.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, w, h);
  }
  // Reads back what the window really got, which may differ from the request; the engine then
  // holds that size and the request is not repeated every frame.
  ReportSize();
}

void DesktopApp::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // The desktop flavour keeps the display's current mode, unlike the mode switch in
  // ApplyEngineScreen. Its flag includes the SDL_WINDOW_FULLSCREEN bit, so the test above
  // recognises both.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  ReportSize();
}

// The comma expression in the condition runs one engine step between the two presses and yields
// false, so evaluation goes on to the level button.
void DesktopApp::StartMatch() {
  const std::string levelName = options_.level.empty() ? "forest" : options_.level;
  // The result is dereferenced at once, so the name has to be one FindLevel knows; the --level
  // option admits a fixed set.
  const autoplay::LevelRoute& level = *autoplay::FindLevel(levelName);
  // A player's way in, as `gloamrest play` takes it: the mode button, then the level button.
  if (!engine_->Press(autoplay::FindModeButton(options_.mode)) || (engine_->Step(engine_->frameInterval()), false) ||
      !engine_->Press(level.button))
    throw DesktopError("the menu has no live mode or level button; check the scene data given with --scenes");
  // The deadline is in the engine's unscaled time, so a changed time scale does not stretch the
  // wait.
  const double end = engine_->unscaledTime() + autoplay::kLevelLoadPatience;
  while (engine_->activeScene().name() != level.scene) {
    if (engine_->unscaledTime() >= end)
      throw DesktopError("the menu's " + levelName + " button did not bring in the scene '" + level.scene +
                         "'; see the log above, or check the scene data");
    engine_->Step(engine_->frameInterval());
  }
  input().AfterStep();
  // Created only once the level's scene is active.
  if (options_.autoplay) bot_ = std::make_unique<autoplay::AutoPlayer>(*engine_, options_.botSkill, options_.seed);
}

void DesktopApp::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      // SDL sends this event for size changes made by the program as well as by the user.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ReportSize();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) input().Press(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      input().Move(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) input().Release(e.button.x, e.button.y);
      break;
    case SDL_MOUSEWHEEL:
      // Sideways movement wins when an event carries both directions.
      input().Wheel(e.wheel.preciseX != 0 ? e.wheel.preciseX : e.wheel.preciseY);
      break;
    case SDL_TEXTINPUT:
      input().Text(e.text.text);
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE) {
        // Back out of the menu's top level closes the window, as a phone's back does.
        if (!input().Back() && engine_->activeScene().name() == "menu") closed_ = true;
      } else if (e.key.keysym.sym == SDLK_F11) {
        ToggleFullScreen();
      } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
        input().Key(HostKey::Backspace);
      } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        input().Key(HostKey::Return);
      }
      break;
    default:
      break;
  }
}

const DrawList& DesktopApp::BuildFrame() { return view_->Build(); }

void DesktopApp::Pace() {
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const auto interval = static_cast<std::uint64_t>(static_cast<double>(freq) * engine_->frameInterval());
  std::uint64_t now = SDL_GetPerformanceCounter();
  // At 60 frames a second this means more than about 67 ms late. Smaller delays keep the schedule,
  // so the next frames wait less and catch up.
  if (nextFrameAt_ == 0 || now > nextFrameAt_ + interval * 4) nextFrameAt_ = now;  // fell behind: start afresh
  nextFrameAt_ += interval;
  // Sleep until the frame is due: whole milliseconds through SDL_Delay while
  // more than two are left (its wake-up can be a millisecond late), then the
  // rest as a fine sleep; a last yield covers the fine sleep's own slack
  // (tens of microseconds), so the thread never spins through the wait.
  while ((now = SDL_GetPerformanceCounter()) < nextFrameAt_) {
    // With 5000 µs left, SDL_Delay gets 4 ms; the remaining 1000 or so become a 920 µs sleep, and
    // the last stretch is yielded away.
    const std::uint64_t leftUs = (nextFrameAt_ - now) * 1'000'000 / freq;
    if (leftUs > 2000)
      SDL_Delay(static_cast<Uint32>(leftUs / 1000 - 1));
    else if (leftUs > 100)
      std::this_thread::sleep_for(std::chrono::microseconds(leftUs - 80));
    else
      std::this_thread::yield();
  }
}

bool DesktopApp::Frame(bool capture) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (closed_) return false;
  // Counted before the script runs, so its first frame is number 1.
  ++frames_;
  if (script_) {
    script_->ForDue(frames_, [&](const InputScript::Event& e) {
      switch (e.kind) {
        case InputScript::Event::Kind::Press: input().Press(e.x, e.y); break;
        case InputScript::Event::Kind::Move: input().Move(e.x, e.y); break;
        case InputScript::Event::Kind::Release: input().Release(e.x, e.y); break;
      }
    });
  }
  // Bot, script and arrow keys all act before the step, so this same frame responds to them.
  if (bot_) bot_->BeforeStep();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  input().SetArrows({keys[SDL_SCANCODE_LEFT] != 0, keys[SDL_SCANCODE_RIGHT] != 0, keys[SDL_SCANCODE_UP] != 0,
                     keys[SDL_SCANCODE_DOWN] != 0});
  view_->Step(engine_->frameInterval());
  audio_->Update(*engine_);
  for (const SoundCue cue : view_->feedback().cues()) audio_->Play(cue);
  // After the step, which may change the resolution, and before drawing, so the frame is built for
  // the new size.
  ApplyEngineScreen();
  if (engine_->quitRequested()) closed_ = true;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  painter_->Paint(view_->Build());
  if (capture) {
    if (captured_) SDL_FreeSurface(captured_);
    captured_ = SDL_CreateRGBSurfaceWithFormat(0, screenWidth_, screenHeight_, 24, SDL_PIXELFORMAT_RGB24);
    // Pixels are read before SDL_RenderPresent, after which the back buffer's content is
    // undefined. A failed read leaves no capture rather than a blank one.
    if (captured_ && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, captured_->pixels, captured_->pitch) != 0) {
      SDL_FreeSurface(captured_);
      captured_ = nullptr;
    }
  }
  SDL_RenderPresent(renderer_);
  if (!options_.unpaced) Pace();
  if (options_.frames && frames_ >= *options_.frames) return false;
  return !closed_;
}

bool DesktopApp::SaveCapture(const std::string& path) const {
  if (!captured_) {
    std::cerr << "--screenshot " << path << ": no frame was drawn\n";
    return false;
  }
  if (IMG_SavePNG(const_cast<SDL_Surface*>(captured_), path.c_str()) != 0) {
    std::cerr << "--screenshot " << path << ": cannot write the file (" << SDL_GetError() << "); check the path\n";
    return false;
  }
  return true;
}

bool DesktopApp::SaveLayout(const std::string& path) const {
  std::string error;
  // An empty report counts as an error only if no frame ran.
  if (view_->layout().report.widgets.empty() && frames_ == 0) {
    std::cerr << "--layout " << path << ": no frame was drawn\n";
    return false;
  }
  if (!view_->layout().report.Write(path, error)) {
    std::cerr << "--layout " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

int DesktopApp::Run() {
  const bool shoot = !options_.screenshot.empty();
  // Without --frames only the frame the window closes after is known too late
  // to read, so each frame is kept while a screenshot is asked for.
  while (true) {
    // Frame raises the counter itself, so with --frames 10 the last one starts while frames_ is 9.
    // If the window closes earlier, nothing was captured and SaveCapture fails.
    const bool last = options_.frames && frames_ + 1 >= *options_.frames;
    if (!Frame(shoot && (last || !options_.frames))) break;
  }
  int code = 0;
  if (shoot && !SaveCapture(options_.screenshot)) code = 1;
  // Still tried after a failed screenshot; either failure makes the exit code 1.
  if (!options_.layout.empty() && !SaveLayout(options_.layout)) code = 1;
  return code;
}

}  // namespace gloamrest::desktop
