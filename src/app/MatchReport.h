#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace gloamrest::app {

// What a headless match did, gathered from the hub's events and the engine's
// spawn notices while it runs.
class MatchReport {
public:
  explicit MatchReport(gloam::Engine& engine);
  ~MatchReport();
  MatchReport(const MatchReport&) = delete;
  MatchReport& operator=(const MatchReport&) = delete;

  std::map<std::string, int> spawns;  // template name -> clones brought in
  int hitsTaken = 0;
  int kills = 0;
  std::vector<double> deathTimes;  // game seconds

private:
  void OnHit() { ++hitsTaken; }
  void OnKill() { ++kills; }
  void OnDeath();

  gloam::Engine& engine_;
};

}  // namespace gloamrest::app
