/*
 * Collects match facts as they are reported during a step and hands them out as happenings once
 * the step is over. Hear translates each fact it knows into an entry of heard_, and AfterStep
 * places the coin prizes, sorts the entries, appends them to the caller's list and empties the
 * buffer. Facts reported before the first AfterStep for an engine are not heard.
 */
#include "MatchWatch.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <gloamrest/engine/core/Engine.h>

namespace gloamrest::desktop {
namespace {

int Side(facts::Order order) {
  switch (order) {
    case facts::Order::Right: return 1;
    case facts::Order::Left: return -1;
    default: return 0;
  }
}

}  // namespace

// The place for facts that carry no position of their own; the world origin when there is no
// engine or no object called Hands.
gloam::Vector3 MatchWatch::Hands() const {
  const gloam::SceneObject* hands = engine_ ? engine_->Find("Hands") : nullptr;
  return hands ? hands->transform().position() : gloam::Vector3{};
}

void MatchWatch::Hear(const facts::Fact& fact) {
  using Kind = Happening::Kind;
  // Fact types without a branch here are dropped. A knocked boss becomes a BossFall and not a
  // Knock, and a prize or milestone of no coins adds nothing.
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, facts::Knocked>) {
          if (f.kind == facts::Kind::Boss)
            heard_.push_back({Kind::BossFall, f.knock.position, false, 1});
          else
            heard_.push_back({Kind::Knock, f.knock.position, false, Side(f.knock.order)});
        } else if constexpr (std::is_same_v<F, facts::Killed>) {
          heard_.push_back({Kind::Kill, f.position, false, 1});
        } else if constexpr (std::is_same_v<F, facts::HitTaken>) {
          heard_.push_back({Kind::HitTaken, Hands(), false, 1});
        } else if constexpr (std::is_same_v<F, facts::BossTapped>) {
          heard_.push_back({Kind::BossTap, f.boss ? f.boss->transform().position() : Hands(), false, 1});
        } else if constexpr (std::is_same_v<F, facts::PickupTaken>) {
          heard_.push_back({Kind::Pickup, f.pickup ? f.pickup->transform().position() : Hands(), false, 1});
        } else if constexpr (std::is_same_v<F, facts::CoinsPrize>) {
          if (f.amount > 0) heard_.push_back({Kind::CoinPrize, Hands(), false, f.amount});
        } else if constexpr (std::is_same_v<F, facts::ScoreMilestone>) {
          if (f.coins > 0) heard_.push_back({Kind::CoinPrize, Hands(), false, f.coins});
        }
      },
      fact);
}

void MatchWatch::AfterStep(gloam::Engine& engine, std::vector<Happening>& out) {
  if (engine_ != &engine || !listening_.attached()) {
    engine_ = &engine;
    heard_.clear();
    // The callback holds this object's address, so the watch must stay where it is while attached.
    listening_ = facts::Attach(engine, [this](const facts::Fact& fact) { Hear(fact); });
  }
  // A prize is paid with the kill that earns it (a boss's, a milestone's): it
  // is told over that kill.
  const auto kill = std::find_if(heard_.rbegin(), heard_.rend(), [](const Happening& h) { return h.kind == Happening::Kind::Kill; });
  // The search runs from the back, so with several kills in one step the prizes go to the last.
  // Without a kill they stay at the hands.
  if (kill != heard_.rend())
    for (Happening& h : heard_)
      if (h.kind == Happening::Kind::CoinPrize) h.at = kill->at;
  // Being stable, the sort keeps happenings of one kind in the order they were heard.
  std::stable_sort(heard_.begin(), heard_.end(), [](const Happening& a, const Happening& b) { return a.kind < b.kind; });
  out.insert(out.end(), heard_.begin(), heard_.end());
  heard_.clear();
}

}  // namespace gloamrest::desktop
