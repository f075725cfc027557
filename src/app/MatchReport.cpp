#include "app/MatchReport.h"

#include <utility>

#include <fmt/format.h>

#include "app/Command.h"
#include "combat/Controls.h"
#include "enemies/Zombie.h"
#include "match/EventManager.h"

namespace gloamrest::app {
namespace {

using other::Callback;
using other::Event;
using other::EventManager;

// The hub's events in declaration order, with their names; the events are the
// calling thread's, so the list is made where it is used.
std::array<std::pair<Event*, const char*>, MatchReport::kEvents> Hub() {
  return {{
    {&EventManager::KillZombieEvent, "KillZombieEvent"},
    {&EventManager::GiveCoinsEvent, "GiveCoinsEvent"},
    {&EventManager::BlockEvent, "BlockEvent"},
    {&EventManager::BlockOffEvent, "BlockOffEvent"},
    {&EventManager::DestroyZombieEvent, "DestroyZombieEvent"},
    {&EventManager::DeathEvent, "DeathEvent"},
    {&EventManager::AgainEvent, "AgainEvent"},
    {&EventManager::HitEvent, "HitEvent"},
    {&EventManager::RecycleZombieEvent, "RecycleZombieEvent"},
    {&EventManager::DanceEvent, "DanceEvent"},
    {&EventManager::UseEnergyEvent, "UseEnergyEvent"},
    {&EventManager::SpearsEvent, "SpearsEvent"},
    {&EventManager::SaveMeEvent, "SaveMeEvent"},
    {&EventManager::WindEvent, "WindEvent"},
    {&EventManager::HealEvent, "HealEvent"},
    {&EventManager::StartZombieTelekinesisEvent, "StartZombieTelekinesisEvent"},
    {&EventManager::KillZombieTelekinesisEvent, "KillZombieTelekinesisEvent"},
  }};
}

enum : std::size_t { kKill = 0, kBlock = 2, kDestroy = 4, kDeath = 5, kHit = 7, kSpears = 11, kSaveMe = 12, kWind = 13,
                     kHeal = 14, kGrabBroken = 16 };

const char* KindOf(const gloam::SceneObject& o) {
  if (o.CompareTag("ZombieBoss")) return "boss";
  if (o.CompareTag("ZombieJump") || o.CompareTag("ZombieJumpRight")) return "jumping";
  return "plain";
}

}  // namespace

template <std::size_t I>
void MatchReport::Note() {
  ++counts_[I];
  switch (I) {
    case kKill: ++kills; break;
    case kHit: ++hitsTaken; break;
    case kDeath: deathTimes.push_back(MatchTime()); break;
    case kSaveMe: ++revives; break;
    case kHeal: ++pickups; break;
    case kDestroy:
    case kBlock:
    case kSpears:
    case kWind: ++skillsUsed; break;
    case kGrabBroken: ++grabsBroken; break;
    default: break;
  }
  if (events_.is_open())
    events_ << fmt::format("{{\"frame\":{},\"time\":{:.3f},\"event\":\"{}\"}}\n", MatchFrames(), MatchTime(),
                           Hub()[I].second);
}

namespace {
template <std::size_t... I>
void Subscribe(MatchReport* self, bool on, std::index_sequence<I...>) {
  const auto hub = Hub();
  ((on ? hub[I].first->Subscribe(Callback::Bind(self, &MatchReport::template Note<I>))
       : hub[I].first->Unsubscribe(Callback::Bind(self, &MatchReport::template Note<I>))),
   ...);
}
}  // namespace

MatchReport::MatchReport(gloam::Engine& engine, const std::string& eventsFile) : engine_(engine) {
  if (!eventsFile.empty()) {
    events_.open(eventsFile, std::ios::trunc);
    if (!events_) throw CommandError("cannot write the events file '" + eventsFile + "'; check the path");
  }
  Subscribe(this, true, std::make_index_sequence<kEvents>{});
  engine_.SetSpawnObserver([this](const gloam::Template& prefab, gloam::SceneObject&) { ++spawns[prefab.name()]; });
}

MatchReport::~MatchReport() {
  engine_.SetSpawnObserver(nullptr);
  Subscribe(this, false, std::make_index_sequence<kEvents>{});
}

void MatchReport::BeginMatch() {
  startFrame_ = engine_.frameCount();
  startTime_ = engine_.time();
  const gloam::SceneObject* hands = engine_.Find("Controls");
  controls_ = hands ? hands->GetComponent<other::Controls>() : nullptr;
  lastTapCount_ = controls_ ? controls_->countTouch : 0;
  tapsSinceFall_ = 0;
}

void MatchReport::AfterStep() {
  // A kill is raised just before the zombie goes back to the pool: the
  // knocked zombies that left the field this frame are the ones counted.
  std::vector<const gloam::SceneObject*> left;
  for (const auto& [object, kind] : dying_)
    if (!object->activeInHierarchy()) left.push_back(object);
  int fresh = kills - killsSeen_;
  for (const gloam::SceneObject* object : left) {
    if (fresh > 0) {
      ++killsByKind[dying_[object]];
      --fresh;
    }
    dying_.erase(object);
  }
  killsSeen_ = kills;
  if (controls_ && controls_->countTouch != lastTapCount_) {
    ++tapsSinceFall_;
    if (controls_->countTouch < lastTapCount_) {
      bossTapsPerFall.push_back(tapsSinceFall_);
      tapsSinceFall_ = 0;
    }
    lastTapCount_ = controls_->countTouch;
  }
  for (const auto& root : engine_.ActiveScene().roots()) {
    if (!root->activeInHierarchy()) continue;
    if (const auto* z = root->GetComponent<AI::Zombie>(); z && (z->Left || z->Right || z->Down || z->All))
      dying_.try_emplace(root.get(), KindOf(*root));
  }
}

}  // namespace gloamrest::app
