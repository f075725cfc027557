#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gloamrest/engine/core/Engine.h>

namespace gloamrest::app {

// Options every command takes, and the engine they describe.
struct AppContext {
  // Unset: the default profile dir, the profile's settings.toml (if any) and
  // the built-in scenes. Set, they must name something: an empty path is
  // refused rather than read as the default.
  std::optional<std::string> profileDir;
  std::optional<std::string> settingsFile;
  std::optional<std::string> sceneDir;
  bool verbose = false;  // also print the game's own log lines and internal error details
  bool fresh = false;    // a throw-away profile: in-memory stores that start empty
  bool json = false;     // the command's result, or its failure, as one JSON object

  // Both throw CommandError for an option given an empty path.
  std::filesystem::path ProfileDir() const;
  gloam::EngineOptions MakeEngineOptions() const;
  // What MakeEngineOptions refuses, without making anything: the profile (unless
  // fresh), the settings file and the scenes, in that order.
  void CheckPaths() const;
};

// $XDG_DATA_HOME/gloamrest, else ~/.local/share/gloamrest.
std::filesystem::path DefaultProfileDir();

}  // namespace gloamrest::app
