#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace gloamrest::desktop {

// How the window was asked to start, from its command line.
struct DesktopOptions {
  std::string profileDir;    // empty: the default profile dir
  std::string settingsFile;  // empty: settings.toml in the profile dir
  std::string sceneDir;      // empty: the built-in scenes
  std::uint32_t seed = 1;
  std::optional<int> width;  // --size WxH; else the stored resolution, else 1280x720
  std::optional<int> height;
  bool autoplay = false;
  float botSkill = 0.7f;
  std::string level;  // forest, winter, sea: start a match through the menu's buttons
  std::string mode = "classic";  // or bosses
  std::optional<long> frames;  // quit after this many frames
  std::string screenshot;      // PNG of the last frame
  std::string script;          // timed mouse input
  std::string layout;          // JSON of the last frame's widgets
  std::string font;            // a TTF file; empty: fontconfig's DejaVu Sans
  bool unpaced = false;        // no wait between frames (game time still steps at the frame rate)
  bool verbose = false;
};

// Thrown for a start-up the window cannot make: bad options, a script that
// does not parse, a profile that does not open. The message says what to do.
class DesktopError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The exit code for an empty --profile, --settings or --scenes, as the command line's.
inline constexpr int kEmptyPathExit = 2;

// Parses the command line; returns the exit code to leave with when the
// window should not start (help shown: 0; a bad option: 1 after the message;
// an empty path: kEmptyPathExit).
std::optional<int> ParseDesktopOptions(int argc, char** argv, DesktopOptions& out);

}  // namespace gloamrest::desktop
