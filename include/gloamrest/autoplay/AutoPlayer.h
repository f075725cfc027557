#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>

#include <gloamrest/engine/core/Engine.h>

namespace gloamrest::autoplay {

// A player for headless matches. It sees the scene as a player would (what
// the camera shows, the labels and bars on screen) and acts only through
// injected mouse input: swipes across zombies, taps on bosses, on the
// telekinetic zombie while it holds the player, on health pickups when hurt,
// on the skill and wind buttons, and on the end-of-life buttons. Its skill
// (0 to 1) sets how fast it reacts and how well it aims.
class AutoPlayer {
public:
  AutoPlayer(gloam::Engine& engine, float skill, std::uint32_t seed);

  // Decides and injects this frame's input; call before each Step.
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
