#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>

namespace other {
class Controls;
}
namespace GUIScripts {
class Coins;
}

namespace gloamrest::app {

// One thing that happened in a match, with what it happened to: the hub
// event's name, game time and frame, the player's health, and as it applies
// the zombie's kind and position, the skill, the prize or the cause of death.
struct MatchEvent {
  std::uint64_t frame = 0;
  double time = 0;
  std::string event;  // a hub event's name, or "Spawn" for a clone brought in
  float hp = 0;
  std::string kind;   // the zombie's or the pickup's kind: plain, jumping, boss, telekinetic, pickup
  bool hasPosition = false;
  gloam::Vector3 position{};
  std::string skill;  // hands, shield, spears, wind
  int prize = -1;     // coins paid, for GiveCoinsEvent
  std::string cause;  // for DeathEvent: boss attack, plain bite, jumping bite, telekinetic grab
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

// What a headless match did, gathered from the hub's events and the engine's
// spawn notices while it runs; optionally every event as a JSON line.
class MatchReport {
public:
  // `keepEvents` keeps every event and a health trace (for events files and timelines).
  MatchReport(gloam::Engine& engine, bool keepEvents);
  ~MatchReport();
  MatchReport(const MatchReport&) = delete;
  MatchReport& operator=(const MatchReport&) = delete;

  // The match starts now: frames and game times are told from here on.
  void BeginMatch();
  // After each frame: attributes the frame's kills, notes health and prizes.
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
  // Taps each boss fall took, read off the combat input's tap count: it rises
  // with every counted tap and drops to 0 with the tap that fells the boss.
  std::vector<int> bossTapsPerFall;
  std::vector<MatchEvent> events;       // when kept
  std::vector<HealthSample> health;     // when kept

  static constexpr std::size_t kEvents = 17;

  // The hub callback for the I-th event (declaration order).
  template <std::size_t I>
  void Note();

private:
  struct Dying {
    const gloam::SceneObject* object;
    const char* kind;
  };
  MatchEvent& Add(const char* name);
  void Spawned(const gloam::SceneObject& clone);
  std::string CauseOfDeath() const;

  gloam::Engine& engine_;
  bool keepEvents_;
  std::uint64_t startFrame_ = 0;
  double startTime_ = 0;
  // Knocked zombies still on the field, in the order they were knocked.
  std::vector<Dying> dying_;
  int killsSeen_ = 0;
  std::vector<std::size_t> killsDue_;  // this frame's kill events, told their zombie after it
  const other::Controls* controls_ = nullptr;
  GUIScripts::Coins* coins_ = nullptr;
  std::int32_t lastTapCount_ = 0;
  int tapsSinceFall_ = 0;
  // A prize is known once the coins have taken it, after the frame.
  std::vector<std::size_t> prizesDue_;
  std::int32_t coinsBeforePrize_ = 0;
  float lastHp_ = -1e9f;
  bool alive_ = true;
};

}  // namespace gloamrest::app
