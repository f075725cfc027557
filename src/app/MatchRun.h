#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/MatchReport.h"

namespace gloamrest::app {

struct Recording;

// What a headless match is asked to be.
struct MatchSetup {
  std::string level = "forest";
  std::string mode = "classic";
  double seconds = 60;
  std::uint32_t seed = 1;
  double botSkill = 0.7;
};

// The stored settings as the match took them up, so a run shows what a player saw.
struct AppliedSettings {
  std::string energy;
  bool effects = false;
  bool shadows = false;
  int frameRateCap = 0;
  float masterVolume = 0;
  float musicVolume = 0;
};

// What a match did.
struct MatchResult {
  MatchSetup setup;
  std::string scene;
  double gameSeconds = 0;
  std::uint64_t frames = 0;
  std::int32_t score = 0;      // the game's counter at the end (it restarts only when a life sets a new best)
  std::int32_t bestScore = 0;
  std::int32_t coinsEarned = 0;
  AppliedSettings settings;
  // What the report gathered, kept past the engine.
  std::map<std::string, int> spawns;
  std::map<std::string, int> killsByKind;
  int kills = 0, deaths = 0, revives = 0, agains = 0, pickups = 0, skillsUsed = 0, grabsBroken = 0, hitsTaken = 0;
  std::vector<double> deathTimes;
  std::vector<Life> lives;
  std::vector<int> bossTapsPerFall;
  std::vector<MatchEvent> events;
  std::vector<HealthSample> health;
};

// How a caller follows or steers a match.
struct MatchHooks {
  bool keepEvents = false;  // events and the health trace, for events files, timelines
  // Called now and then with the game seconds run, the score, deaths and kills.
  std::function<void(double, std::int32_t, std::size_t, int)> progress;
  // Filled with the stored state the match took up and the input of every frame.
  Recording* record = nullptr;
  // Played instead of the bot, on the stored state it holds (its setup wins).
  const Recording* replay = nullptr;
};

// Starts in the menu the way a player does (mode button, level button, the
// menu's background load), then plays `setup.seconds` of game time headless
// with the autoplayer, or with a replay's input.
MatchResult RunMatch(const AppContext& context, const MatchSetup& setup, MatchHooks hooks = {});

// A message for a setup out of range; empty when it is fine.
std::string CheckSetup(const MatchSetup& setup);

}  // namespace gloamrest::app
