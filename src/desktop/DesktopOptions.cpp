/*
 * Turns the command line into DesktopOptions and tells the caller whether to go on: no value means
 * start the window, a number means exit with that code. CLI11 checks names, ranges and choices
 * while parsing. Rules it is not given here follow afterwards: empty paths, the window size, and a
 * mode that implies a level.
 */
#include "DesktopOptions.h"

#include <cstdio>
#include <utility>

#include <CLI/CLI.hpp>

namespace gloamrest::desktop {

std::optional<int> ParseDesktopOptions(int argc, char** argv, DesktopOptions& out) {
  CLI::App app{"Gloamrest in a window: the menu, the shop and the matches, played with the mouse"};
  // Held as text, because the WxH form is split only after parsing.
  std::string size;
  CLI::Option* profile = app.add_option("--profile", out.profileDir, "Profile dir (default: $XDG_DATA_HOME/gloamrest)");
  CLI::Option* settings =
      app.add_option("--settings", out.settingsFile, "Settings file instead of settings.toml in the profile");
  CLI::Option* scenes =
      app.add_option("--scenes", out.sceneDir, "Scene data dir holding build.json (default: the built-in scenes)");
  app.add_option("--seed", out.seed, "Seed of the random generator")->capture_default_str();
  app.add_option("--size", size, "Window size WxH (default: the stored resolution, else 1280x720)");
  app.add_flag("--autoplay", out.autoplay, "Let the autoplayer play");
  app.add_option("--bot-skill", out.botSkill, "The autoplayer's skill, 0 to 1")
      ->check(CLI::Range(0.0f, 1.0f))
      ->capture_default_str();
  app.add_option("--level", out.level, "Start a match on this level through the menu's buttons")
      ->check(CLI::IsMember({"forest", "winter", "sea"}));
  CLI::Option* mode = app.add_option("--mode", out.mode, "The match's mode (starts a match; default classic)")
      ->check(CLI::IsMember({"classic", "bosses"}));
  app.add_option("--frames", out.frames, "Quit after N frames")->check(CLI::PositiveNumber);
  app.add_option("--screenshot", out.screenshot, "Write the last frame to this PNG file");
  app.add_option("--layout", out.layout,
                 "Write the last frame's widgets (rectangles, texts as wrapped, visibility) to this JSON file");
  app.add_option("--script", out.script, "Replay timed mouse input from this file (see the README)");
  app.add_option("--font", out.font, "A TrueType font file (default: DejaVu Sans through fontconfig)");
  app.add_flag("--unpaced", out.unpaced,
               "Do not wait between frames: scripts and screenshots run as fast as the window draws "
               "(game time still steps at the frame rate)");
  app.add_flag("-v,--verbose", out.verbose, "Also print the game's plain log lines");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help as a ParseError; exit prints the text and returns 0, so a returned
    // 0 still means stop.
    return app.exit(e);
  }
  // "" names nothing (a shell variable left unset) and must not fall back to the default, as the
  // command line refuses it too.
  for (const auto& [option, what] : {std::pair{profile, "a profile folder"}, std::pair{settings, "a settings file"},
                                     std::pair{scenes, "a scene folder with build.json"}}) {
    // count tells an option given as "" from one left out, since both leave an empty string.
    if (option->count() > 0 && option->as<std::string>().empty()) {
      std::fprintf(stderr, "gloamrest-desktop: %s was given an empty path; name %s, or leave the option out\n",
                   option->get_name().c_str(), what);
      return kEmptyPathExit;
    }
  }
  if (!size.empty()) {
    int w = 0;
    int h = 0;
    char x = 0;
    char rest = 0;
    // Three filled items mean a complete size: "1280x720" gives three, "1280x" two and "1280x720p"
    // four. A capital X is accepted too.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 160 ||
        h < 120 || w > 16384 || h > 16384) {
      std::fprintf(stderr, "--size %s: give the window size as WxH, for example 1280x720 (at least 160x120)\n",
                   size.c_str());
      return 1;
    }
    // Both are set or neither, which DesktopApp relies on when it reads the height after testing
    // only the width.
    out.width = w;
    out.height = h;
  }
  // Goes by whether --mode was typed, not by its value, so even "--mode classic" starts a forest
  // match; a level given explicitly is kept.
  if (mode->count() > 0 && out.level.empty()) out.level = "forest";
  return std::nullopt;
}

}  // namespace gloamrest::desktop
