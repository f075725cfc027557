#pragma once

#include <string>
#include <string_view>

#include <gloamrest/services/Settings.h>

namespace gloam {

/// The current engine's application state, as game code reads it. Every call but
/// isPlaying throws std::logic_error when no engine is current on this thread.
class Application {
public:
  /// Frames per second the host aims for; 0 or less means the platform default (60).
  static int targetFrameRate();
  /// Sets the rate the host aims for (Engine::SetTargetFrameRate).
  static void setTargetFrameRate(int fps);

  /// True while an engine is current on this thread; never throws.
  static bool isPlaying();
  /// The last pause notice the host gave (Engine::Pause).
  static bool isPaused();
  /// Asks the host to end the run; quit notices go out first: at the end of the frame when
  /// called inside one, else at once. Asking again does nothing more.
  static void Quit();
  /// True once quitting was asked for.
  static bool quitRequested();

  /// The build settings of this run (built-ins under `settings.toml`).
  static const Settings& settings();

  /// Hands an address to the system's browser (Engine::browser(); the desktop's opener
  /// takes only http and https addresses). An address it does not take is noted in the
  /// engine log as a warning; the game goes on either way.
  static void OpenURL(std::string_view address);
};

}  // namespace gloam
