#include "app/MatchReport.h"

#include <algorithm>
#include <utility>

#include <gloamrest/combat/Controls.h>
#include <gloamrest/economy/Coins.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/enemies/ZombieAttack.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>

namespace gloamrest::app {
namespace {

using other::Callback;
using other::Event;
using other::EventManager;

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

const char* KindOf(const gloam::SceneObject& o) {
  if (o.CompareTag("ZombieBoss")) return "boss";
  if (o.CompareTag("ZombieJump") || o.CompareTag("ZombieJumpRight")) return "jumping";
  if (o.CompareTag("ZombieTelekinesis")) return "telekinetic";
  if (o.CompareTag("Hp")) return "pickup";
  return "plain";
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
  const auto hub = Hub();
  ((on ? hub[I]->Subscribe(Callback::Bind(self, &MatchReport::template Note<I>))
       : hub[I]->Unsubscribe(Callback::Bind(self, &MatchReport::template Note<I>))),
   ...);
}

}  // namespace

template <std::size_t I>
void MatchReport::Note() {
  MatchEvent* e = keepEvents_ ? &Add(kNames[I]) : nullptr;
  switch (I) {
    case kKill:
      ++kills;
      if (e) killsDue_.push_back(events.size() - 1);
      break;
    case kHit: ++hitsTaken; break;
    case kDeath: {
      const double now = MatchTime();
      deathTimes.push_back(now);
      Life& life = lives.back();
      life.seconds = now - life.start;
      life.died = true;
      life.cause = CauseOfDeath();
      alive_ = false;
      if (e) e->cause = life.cause;
      break;
    }
    case kSaveMe:
    case kAgain:
      (I == kSaveMe ? revives : agains) += 1;
      // A revive or an again after a death starts the next life.
      if (!alive_) {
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
      if (e) {
        coinsBeforePrize_ = coins_ ? coins_->getCoins() : 0;
        prizesDue_.push_back(events.size() - 1);
      }
      break;
    default: break;
  }
}

MatchReport::MatchReport(gloam::Engine& engine, bool keepEvents) : engine_(engine), keepEvents_(keepEvents) {
  Subscribe(this, true, std::make_index_sequence<kEvents>{});
  engine_.SetSpawnObserver([this](const gloam::Template& prefab, gloam::SceneObject& clone) {
    ++spawns[prefab.name()];
    if (keepEvents_) Spawned(clone);
  });
}

MatchReport::~MatchReport() {
  engine_.SetSpawnObserver(nullptr);
  Subscribe(this, false, std::make_index_sequence<kEvents>{});
}

MatchEvent& MatchReport::Add(const char* name) {
  MatchEvent& e = events.emplace_back();
  e.frame = MatchFrames();
  e.time = MatchTime();
  e.event = name;
  e.hp = AI::PlayerController::Hp;
  return e;
}

void MatchReport::Spawned(const gloam::SceneObject& clone) {
  MatchEvent& e = Add("Spawn");
  e.kind = KindOf(clone);
  e.hasPosition = true;
  e.position = clone.transform().position();
}

std::string MatchReport::CauseOfDeath() const {
  // A boss's blow empties the bar at once; the telekinetic zombie drains it
  // from the moment it shows up; the others bite from within reach.
  const gloam::SceneObject* holder = engine_.Find("ZombieTelekinesis");
  const bool grab = EventManager::isAllBlock || (holder && holder->activeInHierarchy());
  const gloam::SceneObject* hands = engine_.Find("Hands");
  if (!hands) return grab ? "telekinetic grab" : "unknown";
  const gloam::Vector3 h = hands->transform().position();
  bool boss = false, jumping = false, plain = false;
  for (const auto& root : engine_.activeScene().roots()) {
    if (!root->activeInHierarchy() || !root->GetComponent<AI::ZombieAttack>()) continue;
    if (gloam::Vector3::Distance(root->transform().position(), h) > AI::ZombieAttack::kReach) continue;
    const std::string_view kind = KindOf(*root);
    boss |= kind == "boss";
    jumping |= kind == "jumping";
    plain |= kind == "plain";
  }
  return boss ? "boss attack" : grab ? "telekinetic grab" : jumping ? "jumping bite" : plain ? "plain bite" : "unknown";
}

void MatchReport::BeginMatch() {
  startFrame_ = engine_.frameCount();
  startTime_ = engine_.time();
  const gloam::SceneObject* hands = engine_.Find("Controls");
  controls_ = hands ? hands->GetComponent<other::Controls>() : nullptr;
  const gloam::SceneObject* coins = engine_.Find("Coins");
  coins_ = coins ? coins->GetComponent<GUIScripts::Coins>() : nullptr;
  lastTapCount_ = controls_ ? controls_->countTouch : 0;
  tapsSinceFall_ = 0;
  lives.assign(1, Life{});
  alive_ = true;
  // Spawns before the match (the scene's first clones) are not told as events.
  events.clear();
  health.clear();
}

void MatchReport::EndMatch() {
  if (alive_ && !lives.empty()) lives.back().seconds = MatchTime() - lives.back().start;
}

void MatchReport::AfterStep() {
  // A kill is raised just before the zombie goes back to the pool: the
  // knocked zombies that left the field this frame are the ones counted.
  int fresh = kills - killsSeen_;
  std::size_t due = 0;
  for (auto it = dying_.begin(); it != dying_.end();) {
    if (it->object->activeInHierarchy()) {
      ++it;
      continue;
    }
    if (fresh > 0) {
      ++killsByKind[it->kind];
      --fresh;
      if (due < killsDue_.size()) {
        MatchEvent& e = events[killsDue_[due++]];
        e.kind = it->kind;
        e.hasPosition = true;
        e.position = it->object->transform().position();
      }
    }
    it = dying_.erase(it);
  }
  killsDue_.clear();
  killsSeen_ = kills;
  for (std::size_t i : prizesDue_) events[i].prize = (coins_ ? coins_->getCoins() : 0) - coinsBeforePrize_;
  prizesDue_.clear();
  if (controls_ && controls_->countTouch != lastTapCount_) {
    ++tapsSinceFall_;
    if (controls_->countTouch < lastTapCount_) {
      bossTapsPerFall.push_back(tapsSinceFall_);
      tapsSinceFall_ = 0;
    }
    lastTapCount_ = controls_->countTouch;
  }
  for (const auto& root : engine_.activeScene().roots()) {
    if (!root->activeInHierarchy()) continue;
    const auto* z = root->GetComponent<AI::Zombie>();
    if (!z || !(z->Left || z->Right || z->Down || z->All)) continue;
    if (std::none_of(dying_.begin(), dying_.end(), [&](const Dying& d) { return d.object == root.get(); }))
      dying_.push_back({root.get(), KindOf(*root)});
  }
  if (keepEvents_ && AI::PlayerController::Hp != lastHp_) {
    health.push_back({MatchTime(), AI::PlayerController::Hp});
    lastHp_ = AI::PlayerController::Hp;
  }
}

}  // namespace gloamrest::app
