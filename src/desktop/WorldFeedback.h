#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BodyPose.h"
#include "Happening.h"
#include "MatchWatch.h"
#include "PopUps.h"
#include "SoundCue.h"
#include "SwipeTrail.h"
#include "ViewShake.h"

namespace gloam {
class Engine;
}

namespace gloamrest::desktop {

// Everything the world's picture and the window's sounds answer in a frame:
// what happened (from the match watch), the pointer's trail, the pop-ups and
// shake that follow, the hands' latest move, and the sounds to start. Reads
// the engine only through its public face, and knows nothing of SDL.
class WorldFeedback {
public:
  // After each Step.
  void AfterStep(gloam::Engine& engine);

  const std::vector<Happening>& happenings() const { return happenings_; }
  // The sounds to start for this frame's happenings; one kind does not
  // repeat faster than its sound can be told apart (a drain hurts every frame).
  const std::vector<SoundCue>& cues() const { return cues_; }
  const SwipeTrail& trail() const { return trail_; }
  const PopUps& popUps() const { return popUps_; }
  // How far the world's picture is moved now, in screen heights.
  gloam::Vector2 shake() const { return shake_.Offset(realNow_); }

  HandsMove handsMove() const { return handsMove_; }
  // Game seconds since the hands' move began.
  float handsSeconds() const { return static_cast<float>(gameNow_ - handsSince_); }
  // Lengths of the motions, from the scene's animation clips where it has them.
  const MotionLengths& lengths() const { return lengths_; }
  // Real seconds of the last step (trail, pop-ups and shake run in real time,
  // so that they finish over a paused or ended match).
  double realNow() const { return realNow_; }
  double gameNow() const { return gameNow_; }

  static SoundCue CueOf(Happening::Kind kind);

private:
  void ReadLengths(gloam::Engine& engine);
  void FollowHands(gloam::Engine& engine);

  MatchWatch watch_;
  SwipeTrail trail_;
  PopUps popUps_;
  ViewShake shake_;
  std::vector<Happening> happenings_;
  std::vector<SoundCue> cues_;
  std::array<double, kSoundCueCount> cuedAt_ = [] {
    std::array<double, kSoundCueCount> never{};
    never.fill(-1e9);
    return never;
  }();
  MotionLengths lengths_;
  HandsMove handsMove_ = HandsMove::Rest;
  double handsSince_ = 0;
  std::uint64_t handsFrame_ = 0;  // the hands' changes before this frame are taken
  std::size_t handsTaken_ = 0;    // and this many of this frame's
  double realNow_ = 0;
  double gameNow_ = 0;
};

}  // namespace gloamrest::desktop
