#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"

namespace other {
class Controls;
}

namespace gloamrest::app {

// What a headless match did, gathered from the hub's events and the engine's
// spawn notices while it runs; optionally every hub event as a JSON line.
class MatchReport {
public:
  MatchReport(gloam::Engine& engine, const std::string& eventsFile);
  ~MatchReport();
  MatchReport(const MatchReport&) = delete;
  MatchReport& operator=(const MatchReport&) = delete;

  // The match starts now: frames and game times are told from here on.
  void BeginMatch();
  // After each frame: attributes the frame's kills to the zombies that left.
  void AfterStep();
  std::uint64_t MatchFrames() const { return engine_.frameCount() - startFrame_; }
  double MatchTime() const { return engine_.time() - startTime_; }

  std::map<std::string, int> spawns;  // template name -> clones brought in
  int hitsTaken = 0;
  int kills = 0;
  std::map<std::string, int> killsByKind;  // plain, jumping, boss
  int revives = 0;
  int pickups = 0;
  int skillsUsed = 0;
  int grabsBroken = 0;
  std::vector<double> deathTimes;  // game seconds
  // Taps each boss fall took, read off the combat input's tap count: it rises
  // with every counted tap and drops to 0 with the tap that fells the boss.
  std::vector<int> bossTapsPerFall;

  static constexpr std::size_t kEvents = 17;

  // The hub callback for the I-th event (declaration order).
  template <std::size_t I>
  void Note();

private:
  gloam::Engine& engine_;
  std::uint64_t startFrame_ = 0;
  double startTime_ = 0;
  std::ofstream events_;
  std::array<int, kEvents> counts_{};
  int killsSeen_ = 0;
  // Knocked zombies still on the field, with their kind.
  std::unordered_map<const gloam::SceneObject*, std::string> dying_;
  const other::Controls* controls_ = nullptr;
  std::int32_t lastTapCount_ = 0;
  int tapsSinceFall_ = 0;
};

}  // namespace gloamrest::app
