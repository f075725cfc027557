#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/match/MatchFacts.h>

namespace gloamrest::app {

// One thing that happened in a match, with what it happened to: the hub
// event's name, game time and frame, the player's health, and as it applies
// (from the match facts) the zombie's kind and position, the knock behind a
// kill, the skill, the prize or the cause of death.
struct MatchEvent {
  std::uint64_t frame = 0;
  double time = 0;
  std::string event;  // a hub event's name, or "Spawn" for a clone brought in (or the telekinetic zombie shown)
  float hp = 0;
  std::string kind;   // the zombie's or the pickup's kind: plain, jumping, boss, telekinetic, pickup
  bool hasPosition = false;
  gloam::Vector3 position{};
  std::string order;   // for a kill: the knock's order (Left, Right, Down, All)
  std::string source;  // and who gave it (swipe, tap, hands, spears, gaze, other)
  std::string skill;  // hands, shield, spears, wind
  int prize = -1;     // coins paid, for GiveCoinsEvent
  std::string cause;  // for DeathEvent: boss attack, plain bite, jumping bite, telekinetic grab, unknown
};

// One life: from the match start, a revive or an again, to a death or the end.
struct Life {
  double start = 0;
  double seconds = 0;
  bool died = false;
  std::string cause;  // what killed it, when it died
};

// Health over game time, for a timeline.
struct HealthSample {
  double time;
  float hp;
};

// What a headless match did, gathered while it runs: that something happened
// from the hub's events, what it was (kinds, knocks, causes, prizes, spawns)
// from the match facts; optionally every event as a JSON line.
class MatchReport {
public:
  // `keepEvents` keeps every event and a health trace (for events files and timelines).
  MatchReport(gloam::Engine& engine, bool keepEvents);
  ~MatchReport();
  MatchReport(const MatchReport&) = delete;
  MatchReport& operator=(const MatchReport&) = delete;

  // The match starts now: frames and game times are told from here on.
  void BeginMatch();
  // After each frame: notes the health trace.
  void AfterStep();
  // The match is over: closes the last life.
  void EndMatch();
  std::uint64_t MatchFrames() const { return engine_.frameCount() - startFrame_; }
  double MatchTime() const { return engine_.time() - startTime_; }

  std::map<std::string, int> spawns;  // template name -> clones brought in
  int hitsTaken = 0;
  int kills = 0;
  std::map<std::string, int> killsByKind;  // plain, jumping, boss
  int revives = 0;
  int agains = 0;
  int pickups = 0;
  int skillsUsed = 0;
  int grabsBroken = 0;
  std::vector<double> deathTimes;  // game seconds
  std::vector<Life> lives;
  // Taps each boss fall took (the bosses' shared count, as the fall tells it).
  std::vector<int> bossTapsPerFall;
  std::vector<MatchEvent> events;       // when kept
  std::vector<HealthSample> health;     // when kept

  static constexpr std::size_t kEvents = 17;

  // The hub callback for the I-th event (declaration order).
  template <std::size_t I>
  void Note();

private:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

  MatchEvent& Add(const char* name);
  void Heard(const gloamrest::facts::Fact& fact);

  gloam::Engine& engine_;
  bool keepEvents_;
  std::uint64_t startFrame_ = 0;
  double startTime_ = 0;
  // A fact follows the hub event it tells about within the same raiser: the
  // event's line waits for it here.
  std::size_t killLine_ = kNoLine;
  std::size_t deathLine_ = kNoLine;
  std::size_t prizeLine_ = kNoLine;
  int prizeHeard_ = -1;  // a prize told before its hub event reached us
  float lastHp_ = -1e9f;
  bool alive_ = true;
  gloamrest::facts::Attachment facts_;
};

}  // namespace gloamrest::app
