#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>

#include <gloamrest/engine/core/Engine.h>

namespace gloamrest::autoplay {

/// A player for headless matches. It sees the scene as a player would (what the camera shows, the
/// labels and bars on screen) and acts only through injected mouse input: swipes across zombies,
/// taps on bosses, on the telekinetic zombie while it holds the player, on health pickups when
/// hurt, on the skill and wind buttons, and on the end-of-life buttons (save-me while stock lasts,
/// else again). It expects the objects of the built-in game scenes ("Hands", "Canvas/...") and does
/// nothing in a scene without "Hands".
class AutoPlayer {
public:
  /// Plays in `engine`, which must outlive it. `skill` (clamped to 0..1) sets how fast it reacts (a
  /// target in sight 1.6 game seconds at 0, 0.08 at 1), how long it pauses between actions (0.6 to
  /// 0.05 real seconds) and how well it aims (up to 90 pixels off at 0, exact at 1). `seed` drives
  /// its own draws, apart from the engine's generator, so that a seed replays a match.
  AutoPlayer(gloam::Engine& engine, float skill, std::uint32_t seed);

  /// Decides and injects this frame's input (one press, or the release of the last one); call once
  /// before each Step.
  void BeforeStep();

private:
  void Tap(gloam::Vector2 at);
  void Swipe(gloam::Vector2 at, float dx);
  bool TapWidget(const char* path);
  bool Visible(gloam::SceneObject& object, gloam::Vector2& screen) const;
  gloam::Vector2 Aim(gloam::Vector2 at);
  bool Ready(gloam::SceneObject& object);

  gloam::Engine& engine_;
  float skill_;
  std::mt19937 rng_;
  float reaction_;  // game seconds a target must be in sight before the bot acts on it
  float pause_;     // real seconds between two actions
  float aimError_;  // pixels

  bool releasePending_ = false;
  gloam::Vector2 releaseAt_{};
  double nextActionAt_ = 0;
  std::unordered_map<const gloam::SceneObject*, double> firstSeen_;
};

}  // namespace gloamrest::autoplay
