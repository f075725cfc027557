#include "app/MatchReport.h"

#include "match/EventManager.h"

namespace gloamrest::app {

using other::Callback;
using other::EventManager;

MatchReport::MatchReport(gloam::Engine& engine) : engine_(engine) {
  EventManager::HitEvent.Subscribe(Callback::Bind(this, &MatchReport::OnHit));
  EventManager::KillZombieEvent.Subscribe(Callback::Bind(this, &MatchReport::OnKill));
  EventManager::DeathEvent.Subscribe(Callback::Bind(this, &MatchReport::OnDeath));
  engine_.SetSpawnObserver([this](const gloam::Template& prefab, gloam::SceneObject&) { ++spawns[prefab.name()]; });
}

MatchReport::~MatchReport() {
  engine_.SetSpawnObserver(nullptr);
  EventManager::HitEvent.Unsubscribe(Callback::Bind(this, &MatchReport::OnHit));
  EventManager::KillZombieEvent.Unsubscribe(Callback::Bind(this, &MatchReport::OnKill));
  EventManager::DeathEvent.Unsubscribe(Callback::Bind(this, &MatchReport::OnDeath));
}

void MatchReport::OnDeath() { deathTimes.push_back(engine_.time()); }

}  // namespace gloamrest::app
