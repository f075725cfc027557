#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gloamrest::tools {

/// What a bot environment plays: a level and a mode up to a time limit, `framesPerStep`
/// frames (1/60 s each) per step.
struct MatchEnvOptions {
  std::string level = "forest";
  std::string mode = "classic";
  double seconds = 60;  ///< the time limit of an episode, in game seconds
  int framesPerStep = 4;  ///< at least 2: a swipe presses on the first frame and lifts on the second
  std::optional<std::string> sceneDir;
};

/// What a zombie on screen is.
enum class SeenKind : int { Plain = 0, Jumping = 1, Boss = 2, Telekinetic = 3 };

/// A zombie as a player sees it: where on screen (pixels, y up from the bottom, as input
/// takes it), what it is and how far from the player (world units).
struct SeenZombie {
  float x = 0, y = 0;
  SeenKind kind = SeenKind::Plain;
  float distance = 0;
};

/// One look at the screen.
struct Observation {
  std::vector<SeenZombie> zombies;  ///< not yet knocked and on screen, nearest first, at most kMaxZombies
  float health = 0;                 ///< the health bar, 0 to 1
  std::string skillLabel;           ///< the skill button's count label as shown ("3", or empty)
  int skillStock = 0;               ///< that label read as a number (0 when it is not one)
  float wind = 0;                   ///< the wind bar's fill, 0 to 1 (1: the wind button fires)
  bool grabbed = false;             ///< the telekinetic zombie holds the player
  float grabX = 0, grabY = 0;       ///< its screen position while it is on screen
  double time = 0;                  ///< game seconds since the match started
  static constexpr std::size_t kMaxZombies = 16;
};

/// What the player does in one step, through injected mouse input as the autoplayer does.
struct Action {
  enum class Type : int { Nothing = 0, Swipe = 1, Tap = 2, Skill = 3, Wind = 4 };
  Type type = Type::Nothing;
  float x0 = 0, y0 = 0;  ///< a swipe's start, a tap's place (screen pixels)
  float x1 = 0, y1 = 0;  ///< a swipe's end
};

/// What one step did.
struct StepResult {
  Observation observation;
  double reward = 0;
  bool terminated = false;  ///< the player died
  bool truncated = false;   ///< the time limit came first
  std::int32_t score = 0;
  int kills = 0, killsPlain = 0, killsJumping = 0, killsBoss = 0;
  int deaths = 0;
};

/// The reward of a step: the score gained in it (a point a frame alive), minus
/// kDeathPenalty on the step the player dies.
inline constexpr double kDeathPenalty = 1000;

/// A match driven step by step by a bot: reset, then step until terminated or truncated.
/// Its engine lives on a thread of its own, so an environment may be used from any thread
/// (one call at a time) and several live side by side. Deterministic for a seed and the
/// actions given.
class MatchEnv {
public:
  /// Throws ToolError (BadOption) for options out of range.
  explicit MatchEnv(MatchEnvOptions options);
  ~MatchEnv();
  MatchEnv(const MatchEnv&) = delete;
  MatchEnv& operator=(const MatchEnv&) = delete;

  /// Starts a new episode from the menu with `seed`.
  Observation Reset(std::uint32_t seed);
  /// Throws ToolError (Refused) before Reset and after the episode ended.
  StepResult Step(const Action& action);

  int screenWidth() const;
  int screenHeight() const;
  const MatchEnvOptions& options() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The sentence the environment refuses the options with; empty when they are fine.
std::string CheckMatchEnvOptions(const MatchEnvOptions& options);

}  // namespace gloamrest::tools
