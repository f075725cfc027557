#pragma once

#include <vector>

#include "Happening.h"

namespace gloam {
class Engine;
}

namespace gloamrest::desktop {

// Tells what happened in each frame of a match, read from what any host can
// see: the hub's events (kills, hits, heals), the zombies' knock orders, the
// tap counters of the controls and the match's coin balance.
//
// The hub's events belong to the thread: make and destroy it on the thread
// that steps the engine.
class MatchWatch {
public:
  MatchWatch();
  ~MatchWatch();
  MatchWatch(const MatchWatch&) = delete;
  MatchWatch& operator=(const MatchWatch&) = delete;

  // After each Step: appends what happened in it, in the order kinds are
  // listed in Happening::Kind.
  void AfterStep(gloam::Engine& engine, std::vector<Happening>& out);

private:
  void OnKill() { ++kills_; }
  void OnHit() { ++hits_; }
  void OnHeal() { ++heals_; }

  // A zombie under a knock order, known by address only: last frame's may be
  // gone (parked, or its scene unloaded), so it is compared, never followed.
  struct Knocked {
    const void* object;
    gloam::Vector3 at;
  };
  std::vector<Knocked> knocked_;
  std::vector<Knocked> knockedNow_;

  int kills_ = 0;
  int hits_ = 0;
  int heals_ = 0;
  const void* controls_ = nullptr;
  int taps_ = 0;
  int grabTaps_ = 0;
  const void* coins_ = nullptr;
  int coinFrames_ = 0;  // frames the same balance has been read: it loads at its first step
  int balance_ = 0;
};

}  // namespace gloamrest::desktop
