#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gloamrest::tools {

/// A headless match as `gloamrest --fresh play` runs it: started in the menu the way a
/// player starts one, played by the autoplayer, on a throw-away profile.
struct PlayOptions {
  std::string level = "forest";  ///< forest, winter or sea
  std::string mode = "classic";  ///< classic or bosses
  double seconds = 60;           ///< game time, more than 0 and at most a day
  std::uint32_t seed = 1;  ///< the seed of the engine's and the autoplayer's draws
  double botSkill = 0.7;                ///< 0 (weak) to 1 (strong)
  std::optional<std::string> sceneDir;  ///< unset: the built-in scenes
  bool events = false;                  ///< also keep every event
};

/// What `play --json` prints, and the lines `play --events` writes.
struct PlayOutput {
  std::string summaryJson;              ///< one JSON object, without the newline
  std::vector<std::string> eventLines;  ///< one JSON object each, without newlines; empty unless asked
};

/// The sentence `play` refuses the options with; empty when they are fine.
std::string CheckPlayOptions(const PlayOptions& options);

/// Runs one match on the calling thread. Throws ToolError with the command line's sentence.
PlayOutput Play(const PlayOptions& options);

}  // namespace gloamrest::tools
