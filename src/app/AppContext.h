#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"

namespace gloamrest::app {

// Options every command takes, and the engine they describe.
struct AppContext {
  std::string profileDir;    // empty: the default profile dir
  std::string settingsFile;  // empty: settings.toml in the profile dir, if any
  std::string sceneDir;      // empty: the built-in scenes
  bool verbose = false;      // also print the game's own log lines and internal error details
  bool fresh = false;        // a throw-away profile: in-memory stores that start empty
  bool json = false;         // the command's result, or its failure, as one JSON object

  std::filesystem::path ProfileDir() const;
  gloam::EngineOptions MakeEngineOptions() const;
};

// $XDG_DATA_HOME/gloamrest, else ~/.local/share/gloamrest.
std::filesystem::path DefaultProfileDir();

}  // namespace gloamrest::app
