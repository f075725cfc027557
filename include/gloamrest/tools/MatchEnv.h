#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gloam {
class Engine;
}

namespace gloamrest::tools {

/// What a bot environment plays: a level and a mode up to a time limit, `framesPerStep`
/// frames (1/60 s each) per step.
struct MatchEnvOptions {
  std::string level = "forest";         ///< forest, winter or sea
  std::string mode = "classic";         ///< classic or bosses
  double seconds = 60;                  ///< the time limit of an episode, in game seconds
  int framesPerStep = 4;                ///< 2 to 600: a swipe presses on the first frame, lifts on the second
  std::optional<std::string> sceneDir;  ///< unset: the built-in scenes
};

/// What a zombie on screen is.
enum class SeenKind : int {
  Plain = 0,        ///< a plain zombie: swiped into a wall
  Jumping = 1,      ///< a jumping zombie: swiped too
  Boss = 2,         ///< a boss: tapped down
  Telekinetic = 3,  ///< the telekinetic zombie: tapped to break its hold
};

/// A zombie as a player sees it: where on screen (pixels, y up from the bottom, as input
/// takes it), what it is and how far from the player (world units).
struct SeenZombie {
  float x = 0;                      ///< screen x, pixels
  float y = 0;                      ///< screen y, pixels up from the bottom
  SeenKind kind = SeenKind::Plain;  ///< what it is
  float distance = 0;               ///< from the player, world units
};

/// One look at the screen.
struct Observation {
  std::vector<SeenZombie> zombies;  ///< not yet knocked and on screen, nearest first, at most kMaxZombies
  float health = 0;                 ///< the health bar, 0 to 1
  std::string skillLabel;           ///< the skill button's count label as shown ("3", or empty)
  int skillStock = 0;               ///< that label read as a number (0 when it is not one)
  float wind = 0;                   ///< the wind bar's fill, 0 to 1 (1: the wind button fires)
  bool grabbed = false;             ///< the telekinetic zombie holds the player
  float grabX = 0;                  ///< its screen x while it is on screen
  float grabY = 0;                  ///< its screen y while it is on screen
  double time = 0;                  ///< game seconds since the match started
  static constexpr std::size_t kMaxZombies = 16;  ///< the most zombies an observation lists
};

/// What the player does in one step, through injected mouse input as the autoplayer does.
struct Action {
  /// What the step does.
  enum class Type : int {
    Nothing = 0,  ///< no input
    Swipe = 1,    ///< press at (x0, y0), lift at (x1, y1)
    Tap = 2,      ///< press and lift at (x0, y0)
    Skill = 3,    ///< tap the skill button
    Wind = 4,     ///< tap the wind button
  };
  Type type = Type::Nothing;  ///< what the step does
  float x0 = 0;               ///< a swipe's start, a tap's place: x (screen pixels)
  float y0 = 0;               ///< and y
  float x1 = 0;               ///< a swipe's end: x
  float y1 = 0;               ///< and y
};

/// What one step did.
struct StepResult {
  Observation observation;  ///< the screen after the step
  double reward = 0;        ///< see kDeathPenalty
  bool terminated = false;  ///< the player died
  bool truncated = false;   ///< the time limit came first
  std::int32_t score = 0;   ///< the game's score counter
  int kills = 0;            ///< kills in the episode
  int killsPlain = 0;       ///< of plain zombies
  int killsJumping = 0;     ///< of jumping zombies
  int killsBoss = 0;        ///< of bosses
  int deaths = 0;           ///< deaths in the episode (0 or 1)
};

/// The reward of a step: the score gained in it (a point a frame alive), minus
/// kDeathPenalty on the step the player dies.
inline constexpr double kDeathPenalty = 1000;

/// Follows an environment's episodes frame by frame, on the environment's engine thread: what
/// draws the episode's picture keeps its trail, pop-ups and shake so, as the window does.
class FrameWatcher {
public:
  /// A watcher goes without telling the environment: replace it first (see SetWatcher).
  virtual ~FrameWatcher() = default;
  /// A new episode's engine, on the level and before the first frame watched.
  virtual void EpisodeStarted(gloam::Engine& engine) = 0;
  /// After each frame the environment steps.
  virtual void FrameStepped(gloam::Engine& engine) = 0;
  /// The episode's engine is about to go (a new episode, another watcher, the environment's
  /// end): let go of what refers to it.
  virtual void EpisodeEnded() = 0;
};

/// A match driven step by step by a bot: reset, then step until terminated or truncated.
/// Its engine lives on a thread of its own, so an environment may be used from any thread
/// (one call at a time) and several live side by side. Deterministic for a seed and the
/// actions given.
class MatchEnv {
public:
  /// Throws ToolError (BadOption) for options out of range.
  explicit MatchEnv(MatchEnvOptions options);
  /// Ends the episode and its thread.
  ~MatchEnv();
  MatchEnv(const MatchEnv&) = delete;
  MatchEnv& operator=(const MatchEnv&) = delete;

  /// Starts a new episode from the menu with `seed`. Throws ToolError (BadInput) for scene
  /// data that does not load.
  Observation Reset(std::uint32_t seed);
  /// Runs one step. Throws ToolError (Refused) before Reset and after the episode ended.
  StepResult Step(const Action& action);

  /// Lets `watcher` follow every frame from the next one on (null: none), also from the middle
  /// of an episode; the one it replaces is told the episode ended. A watcher is told so before
  /// it may go: replace it (null) first, or let the environment go first.
  void SetWatcher(FrameWatcher* watcher);
  /// Runs `job` with the episode's engine on the environment's thread and waits for it (its
  /// exception comes back). Throws ToolError (Refused) before Reset.
  void WithEngine(const std::function<void(gloam::Engine&)>& job);

  /// The screen's width in pixels.
  int screenWidth() const;
  /// The screen's height in pixels.
  int screenHeight() const;
  /// The options it plays with.
  const MatchEnvOptions& options() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The sentence the environment refuses the options with; empty when they are fine.
std::string CheckMatchEnvOptions(const MatchEnvOptions& options);

}  // namespace gloamrest::tools
