/*
 * Gathers a match's counters, lives and optional event lines from two sources. Note answers the
 * hub's events, which say that something happened, and Heard answers the match facts, which say
 * what it happened to. Where a line still lacks its details, Note remembers its index and Heard
 * fills it in. BeginMatch comes first, AfterStep follows each frame and EndMatch closes the last
 * life. The hub belongs to the calling thread, so a report must be made, fed and destroyed on one
 * thread.
 */
#include "app/MatchReport.h"

#include <array>
#include <string>
#include <utility>
#include <variant>

#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>

namespace gloamrest::app {
namespace {

using other::Callback;
using other::Event;
using other::EventManager;
namespace facts = gloamrest::facts;

// The order must match Hub() and the enum below, since Note uses one index for all three: 5 is
// "DeathEvent", &E::DeathEvent and kDeath.
constexpr std::array<const char*, MatchReport::kEvents> kNames{
    "KillZombieEvent", "GiveCoinsEvent",  "BlockEvent",   "BlockOffEvent",      "DestroyZombieEvent",
    "DeathEvent",      "AgainEvent",      "HitEvent",     "RecycleZombieEvent", "DanceEvent",
    "UseEnergyEvent",  "SpearsEvent",     "SaveMeEvent",  "WindEvent",          "HealEvent",
    "StartZombieTelekinesisEvent",        "KillZombieTelekinesisEvent"};

// The hub's events in declaration order; the calling thread's, so made where used.
std::array<Event*, MatchReport::kEvents> Hub() {
  using E = EventManager;
  return {&E::KillZombieEvent, &E::GiveCoinsEvent,  &E::BlockEvent,   &E::BlockOffEvent,      &E::DestroyZombieEvent,
          &E::DeathEvent,      &E::AgainEvent,      &E::HitEvent,     &E::RecycleZombieEvent, &E::DanceEvent,
          &E::UseEnergyEvent,  &E::SpearsEvent,     &E::SaveMeEvent,  &E::WindEvent,          &E::HealEvent,
          &E::StartZombieTelekinesisEvent,          &E::KillZombieTelekinesisEvent};
}

enum : std::size_t { kKill = 0, kGiveCoins = 1, kBlock = 2, kDestroy = 4, kDeath = 5, kAgain = 6, kHit = 7,
                     kSpears = 11, kSaveMe = 12, kWind = 13, kHeal = 14, kGrab = 15, kGrabBroken = 16 };

// How a summary words a death's cause.
const char* CauseText(facts::Kind killer) {
  switch (killer) {
    case facts::Kind::Boss: return "boss attack";
    case facts::Kind::Plain: return "plain bite";
    case facts::Kind::Jumping: return "jumping bite";
    case facts::Kind::Telekinetic: return "telekinetic grab";
    default: return "unknown";
  }
}

const char* SkillOf(std::size_t event) {
  switch (event) {
    case kDestroy: return "hands";
    case kBlock: return "shield";
    case kSpears: return "spears";
    case kWind: return "wind";
    default: return "";
  }
}

template <std::size_t... I>
void Subscribe(MatchReport* self, bool on, std::index_sequence<I...>) {
  // The fold visits all events in index order. Unsubscribing binds the same object and method as
  // subscribing did.
  const auto hub = Hub();
  ((on ? hub[I]->Subscribe(Callback::Bind(self, &MatchReport::template Note<I>))
       : hub[I]->Unsubscribe(Callback::Bind(self, &MatchReport::template Note<I>))),
   ...);
}

}  // namespace

template <std::size_t I>
void MatchReport::Note() {
  // Null when lines are not kept. The pointer holds only until events grows again, so details that
  // come later are filled in through an index.
  MatchEvent* e = keepEvents_ ? &Add(kNames[I]) : nullptr;
  switch (I) {
    case kKill:
      ++kills;
      if (e) killLine_ = events.size() - 1;
      break;
    case kHit: ++hitsTaken; break;
    case kDeath: {
      const double now = MatchTime();
      deathTimes.push_back(now);
      // Needs the Life that BeginMatch puts in, so deaths may be reported only after it.
      Life& life = lives.back();
      life.seconds = now - life.start;
      life.died = true;
      life.cause = "unknown";  // until the death fact names the blow, right after this event
      alive_ = false;
      if (e) {
        e->cause = life.cause;
        deathLine_ = events.size() - 1;
      }
      break;
    }
    case kSaveMe:
    case kAgain:
      (I == kSaveMe ? revives : agains) += 1;
      // A revive or an again after a death starts the next life.
      if (!alive_) {
        // The time between a death and the revive belongs to no life: death at 40 s and revive at
        // 43 s start the next one at 43.
        lives.push_back({MatchTime(), 0, false, ""});
        alive_ = true;
      }
      break;
    case kHeal: ++pickups; break;
    case kDestroy:
    case kBlock:
    case kSpears:
    case kWind:
      ++skillsUsed;
      if (e) e->skill = SkillOf(I);
      break;
    case kGrabBroken: ++grabsBroken; break;
    case kGiveCoins:
      if (!e) break;
      // The coins answer the same event; whichever of us hears it first waits for the other.
      if (prizeHeard_ >= 0)
        e->prize = std::exchange(prizeHeard_, -1);
      else
        prizeLine_ = events.size() - 1;
      break;
    default: break;
  }
}

MatchReport::MatchReport(gloam::Engine& engine, bool keepEvents) : engine_(engine), keepEvents_(keepEvents) {
  Subscribe(this, true, std::make_index_sequence<kEvents>{});
  facts_ = facts::Attach(engine_, [this](const facts::Fact& fact) { Heard(fact); });
}

// Takes back each binding so that later hub events cannot reach a destroyed report.
MatchReport::~MatchReport() { Subscribe(this, false, std::make_index_sequence<kEvents>{}); }

MatchEvent& MatchReport::Add(const char* name) {
  MatchEvent& e = events.emplace_back();
  e.frame = MatchFrames();
  e.time = MatchTime();
  e.event = name;
  e.hp = AI::PlayerController::Hp;
  return e;
}

void MatchReport::Heard(const facts::Fact& fact) {
  if (const auto* spawned = std::get_if<facts::Spawned>(&fact)) {
    // The telekinetic zombie is shown, not cloned: an event, not a template's count.
    if (!spawned->templateName.empty()) ++spawns[std::string(spawned->templateName)];
    if (keepEvents_) {
      MatchEvent& e = Add("Spawn");
      e.kind = facts::Name(spawned->kind);
      e.hasPosition = true;
      e.position = spawned->position;
    }
  } else if (const auto* killed = std::get_if<facts::Killed>(&fact)) {
    ++killsByKind[facts::Name(killed->kind)];
    // The exchange clears the index, so one fact completes one line. Without a waiting line only
    // the count by kind changes.
    if (killLine_ != kNoLine) {
      MatchEvent& e = events[std::exchange(killLine_, kNoLine)];
      e.kind = facts::Name(killed->kind);
      e.hasPosition = true;
      e.position = killed->position;
      e.order = facts::Name(killed->knock.order);
      e.source = facts::Name(killed->knock.source);
    }
  } else if (const auto* died = std::get_if<facts::Died>(&fact)) {
    // Replaces the "unknown" that Note wrote, and only on a life that has ended.
    if (!lives.empty() && lives.back().died) lives.back().cause = CauseText(died->cause);
    if (deathLine_ != kNoLine) events[std::exchange(deathLine_, kNoLine)].cause = CauseText(died->cause);
  } else if (const auto* fell = std::get_if<facts::BossFell>(&fact)) {
    bossTapsPerFall.push_back(fell->taps);
  } else if (const auto* prize = std::get_if<facts::CoinsPrize>(&fact)) {
    if (!keepEvents_) return;
    // Works in either order: a prize of 25 told first waits in prizeHeard_ until Note takes it and
    // puts back -1; otherwise the waiting line gets it here.
    if (prizeLine_ != kNoLine)
      events[std::exchange(prizeLine_, kNoLine)].prize = prize->amount;
    else
      prizeHeard_ = prize->amount;
  }
}

// Later frames and times are told from these starts: engine frame 125 after a start at 120 is
// frame 5. The counters are not reset, so clones from before the match stay in spawns.
void MatchReport::BeginMatch() {
  startFrame_ = engine_.frameCount();
  startTime_ = engine_.time();
  lives.assign(1, Life{});
  alive_ = true;
  // Spawns before the match (the scene's first clones) are not told as events.
  events.clear();
  health.clear();
  // These indexes point into the events just cleared and must go with them.
  killLine_ = deathLine_ = prizeLine_ = kNoLine;
  prizeHeard_ = -1;
}

void MatchReport::EndMatch() {
  // A life that ended in death already has its length; only one still running is closed here.
  if (alive_ && !lives.empty()) lives.back().seconds = MatchTime() - lives.back().start;
}

void MatchReport::AfterStep() {
  // Only changes are stored. lastHp_ starts far below any real health, so the first call writes a
  // sample.
  if (keepEvents_ && AI::PlayerController::Hp != lastHp_) {
    health.push_back({MatchTime(), AI::PlayerController::Hp});
    lastHp_ = AI::PlayerController::Hp;
  }
}

}  // namespace gloamrest::app
