#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gloamrest::tools {

/// How far a match has got, told once a game second.
struct PlayProgress {
  double seconds = 0;      ///< game seconds run
  std::int32_t score = 0;  ///< the game's score counter
  std::size_t deaths = 0;  ///< deaths so far
  int kills = 0;           ///< kills so far
};

/// A headless match as `gloamrest play` runs it: started in the menu the way a player
/// starts one, played by the autoplayer (or a replay's input), on a profile or a throw-away one.
struct PlayOptions {
  std::string level = "forest";  ///< forest, winter or sea
  std::string mode = "classic";  ///< classic or bosses
  double seconds = 60;           ///< game time, more than 0 and at most a day
  std::uint32_t seed = 1;  ///< the seed of the engine's and the autoplayer's draws
  double botSkill = 0.7;                ///< 0 (weak) to 1 (strong)
  std::optional<std::string> sceneDir;  ///< unset: the built-in scenes
  bool events = false;                  ///< also keep every event (PlayOutput::eventLines)

  /// The profile the match plays on and saves its results to (score, coins, stocks);
  /// unset: a throw-away one in memory. One writer at a time: a profile in use is refused.
  std::optional<std::string> profileDir;
  /// Read instead of the profile's settings.toml (on a throw-away profile: instead of the
  /// built-in settings).
  std::optional<std::string> settingsFile;
  /// Also print the game's own log lines on stderr.
  bool verbose = false;

  /// Write one JSON line per event here, as `play --events`.
  std::optional<std::string> eventsFile;
  /// Write a replay here (the setup, the stored state the match took up, the input of every
  /// frame), as `play --record`.
  std::optional<std::string> recordFile;
  /// Draw the match on one time axis to this .svg or .png, as `play --timeline`; the
  /// summaries then name it.
  std::optional<std::string> timelineFile;
  /// Play the input of this replay (a `recordFile`) instead of the autoplayer, on the stored
  /// state it holds, as `gloamrest replay`: its setup replaces the one above and the
  /// profile is left alone.
  std::optional<std::string> replayFile;

  /// Called once a game second on the calling thread, as `play` shows it on a terminal.
  std::function<void(const PlayProgress&)> progress;
};

/// What `play --json` prints, what `play` prints, and the lines `play --events` writes.
struct PlayOutput {
  std::string summaryJson;                 ///< one JSON object, without the newline
  std::string summaryText;                 ///< the readable summary, each line ending in a newline
  std::vector<std::string> eventLines;     ///< one JSON object each, without newlines; empty unless asked
  std::vector<std::string> timelineSeries;  ///< the series the timeline drew; empty without one
};

/// The sentence `play` refuses the options with; empty when they are fine.
std::string CheckPlayOptions(const PlayOptions& options);

/// Runs one match on the calling thread; the files asked for are written whole or not at
/// all (each replaces its target once complete), events first, then the replay, then the
/// timeline. Throws ToolError with the command line's sentence.
PlayOutput Play(const PlayOptions& options);

}  // namespace gloamrest::tools
