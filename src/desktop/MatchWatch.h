#pragma once

#include <vector>

#include <gloamrest/match/MatchFacts.h>
#include "Happening.h"

namespace gloam {
class Engine;
}

namespace gloamrest::desktop {

// Tells what happened in each frame of a match, from the game's own match
// facts: knocks, kills, hits, boss taps and falls, pickups and coin prizes.
class MatchWatch {
public:
  // After each Step: appends what happened in it, in the order kinds are
  // listed in Happening::Kind. Listens to the engine's facts from its first
  // call on (and again for another engine).
  void AfterStep(gloam::Engine& engine, std::vector<Happening>& out);

private:
  void Hear(const facts::Fact& fact);
  gloam::Vector3 Hands() const;

  facts::Attachment listening_;
  gloam::Engine* engine_ = nullptr;
  std::vector<Happening> heard_;  // since the last AfterStep
};

}  // namespace gloamrest::desktop
