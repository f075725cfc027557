#include "MatchWatch.h"

#include <algorithm>

#include <gloamrest/combat/Controls.h>
#include <gloamrest/economy/Coins.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Input.h>
#include <gloamrest/match/EventManager.h>

namespace gloamrest::desktop {

using other::Callback;
using other::EventManager;

MatchWatch::MatchWatch() {
  EventManager::KillZombieEvent.Subscribe(Callback::Bind(this, &MatchWatch::OnKill));
  EventManager::HitEvent.Subscribe(Callback::Bind(this, &MatchWatch::OnHit));
  EventManager::HealEvent.Subscribe(Callback::Bind(this, &MatchWatch::OnHeal));
}

MatchWatch::~MatchWatch() {
  EventManager::KillZombieEvent.Unsubscribe(Callback::Bind(this, &MatchWatch::OnKill));
  EventManager::HitEvent.Unsubscribe(Callback::Bind(this, &MatchWatch::OnHit));
  EventManager::HealEvent.Unsubscribe(Callback::Bind(this, &MatchWatch::OnHeal));
}

void MatchWatch::AfterStep(gloam::Engine& engine, std::vector<Happening>& out) {
  using Kind = Happening::Kind;
  const float height = static_cast<float>(engine.screenHeight());
  const gloam::Vector3 mouse = engine.input().mousePosition();
  const gloam::Vector3 pointer{mouse.x, height - mouse.y, 0};
  const std::size_t first = out.size();

  // Knock orders taken this frame; a boss's is its fall.
  knockedNow_.clear();
  for (const auto& root : engine.activeScene().roots()) {
    if (!root->activeInHierarchy()) continue;
    const auto* z = root->GetComponent<AI::Zombie>();
    if (!z || !(z->Left || z->Right || z->Down || z->All)) continue;
    const gloam::Vector3 at = root->transform().position();
    knockedNow_.push_back({root.get(), at});
    const bool seen = std::any_of(knocked_.begin(), knocked_.end(), [&](const Knocked& k) { return k.object == root.get(); });
    if (seen) continue;
    if (root->CompareTag("ZombieBoss"))
      out.push_back({Kind::BossFall, at, false, 1});
    else
      out.push_back({Kind::Knock, at, false, z->Right ? 1 : z->Left ? -1 : 0});
  }

  if (const gloam::SceneObject* o = engine.Find("Controls")) {
    if (const auto* c = o->GetComponent<other::Controls>()) {
      if (c == controls_ && (c->countTouch != taps_ || c->countHitZombieTelekinesis > grabTaps_))
        out.push_back({Kind::BossTap, pointer, true, 1});
      controls_ = c;
      taps_ = c->countTouch;
      grabTaps_ = c->countHitZombieTelekinesis;
    }
  }

  // A kill is raised just before its zombie goes back to the pool: the
  // knocked ones that left the field this frame are the ones counted.
  gloam::Vector3 lastPaid{};
  bool paidSomewhere = false;
  for (const Knocked& k : knocked_) {
    if (kills_ == 0) break;
    const bool stays =
        std::any_of(knockedNow_.begin(), knockedNow_.end(), [&](const Knocked& n) { return n.object == k.object; });
    if (stays) continue;
    out.push_back({Kind::Kill, k.at, false, 1});
    lastPaid = k.at;
    paidSomewhere = true;
    --kills_;
  }
  kills_ = 0;  // kills of zombies this watch never saw knocked (a telekinetic grab's end) show nothing
  knocked_.swap(knockedNow_);

  // Coins come with a kill (a boss pays, kill counts pay) or from nowhere in sight.
  if (const gloam::SceneObject* o = engine.Find("Coins")) {
    if (auto* coins = o->GetComponent<GUIScripts::Coins>()) {
      const int balance = coins->getCoins();
      if (coins != coins_) coinFrames_ = 0;
      if (coinFrames_ >= 2 && balance > balance_) {
        const gloam::SceneObject* hands = engine.Find("Hands");
        const gloam::Vector3 at = paidSomewhere ? lastPaid : hands ? hands->transform().position() : gloam::Vector3{};
        out.push_back({Kind::CoinPrize, at, false, balance - balance_});
      }
      coins_ = coins;
      balance_ = balance;
      ++coinFrames_;
    }
  } else {
    coins_ = nullptr;
  }

  if (hits_ > 0) {
    const gloam::SceneObject* hands = engine.Find("Hands");
    out.push_back({Kind::HitTaken, hands ? hands->transform().position() : gloam::Vector3{}, false, hits_});
    hits_ = 0;
  }
  if (heals_ > 0) {
    out.push_back({Kind::Pickup, pointer, true, heals_});
    heals_ = 0;
  }
  // In the order of the kinds, whatever order they were found in.
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const Happening& a, const Happening& b) { return a.kind < b.kind; });
}

}  // namespace gloamrest::desktop
