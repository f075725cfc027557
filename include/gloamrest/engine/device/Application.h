#pragma once

#include <string>
#include <string_view>

#include <gloamrest/services/Settings.h>

namespace gloam {

class Application {
public:
  // Frames per second the host aims for; 0 or less means the platform default (60).
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);

  static bool isPlaying();
  static bool isPaused();
  // Asks the host to end the run; quit notices go out first.
  static void Quit();
  static bool quitRequested();

  // The build settings of this run (built-ins under `settings.toml`).
  static const Settings& settings();

  // Hands an address to the system's browser. An address it does not take
  // is noted in the engine log; the game goes on either way.
  static void OpenURL(std::string_view address);
};

}  // namespace gloam
