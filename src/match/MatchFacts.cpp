/*
 * Delivers match facts to the listeners attached on the calling thread, in the order they were
 * attached. Attaching adds an entry to a thread-local registry and hands back an Attachment
 * holding its number, by which Detach finds it again. A raise may nest or have listeners come and
 * go under it, so detached entries are only marked and are swept out when no raise is running. The
 * fatal blow is noted apart and joined to the death fact when that is raised.
 */
#include <gloamrest/match/MatchFacts.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include <gloamrest/enemies/HpItem.h>
#include <gloamrest/enemies/ZombieBoss.h>
#include <gloamrest/enemies/ZombieJump.h>
#include <gloamrest/enemies/ZombieTelekinesis.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/Template.h>
#include "match/MatchFactsRaise.h"
#include "platform/engine/core/ThreadStatics.h"

namespace gloamrest::facts {
namespace {

struct Entry {
  std::uint64_t id;
  Listener listener;
  bool live;
};

// The thread's listeners in attach order. An entry detached while a raise
// walks the list stays (not live) until the outermost raise ends: the raise
// may be inside that very listener.
struct Registry {
  std::vector<std::unique_ptr<Entry>> entries;
  // Depth of nested raises: a listener that raises another fact takes it from 1 to 2, and Sweep
  // waits until it is back at 0.
  int raising = 0;
  bool holes = false;

  void Sweep() {
    if (raising > 0 || !holes) return;
    std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->live; });
    holes = false;
  }
};

// The last blow noted as deadly, held until RaiseDeath takes it or ForgetFatalBlow drops it. The
// attacker is not owned.
struct FatalBlow {
  gloam::SceneObject* attacker = nullptr;
  Kind kind = Kind::Other;
};

thread_local Registry registry;
thread_local FatalBlow fatalBlow;
// Unique across threads, so a detach on the wrong thread finds nothing.
std::atomic<std::uint64_t> nextId{1};

// The facts belong to the thread's engine: when the outermost one goes, so do
// its listeners, as a new process would have none.
void FreshFacts() {
  // Entries are marked before the sweep, so this also works from inside a raise. An Attachment
  // that outlives them finds no live entry and leaves the count at 0.
  for (auto& e : registry.entries) e->live = false;
  registry.holes = !registry.entries.empty();
  registry.Sweep();
  internal::listeners = 0;
  fatalBlow = {};
}
[[maybe_unused]] const bool kFactsArePerThread = gloam::ThreadStatics::Register(&FreshFacts);

// Name(fact) looks up by the variant's index, so the order must be that of Fact's alternatives.
// One name too many does not compile; one too few leaves a null pointer at the end.
constexpr std::array<const char*, std::variant_size_v<Fact>> kFactNames{
    "Spawned",     "Knocked",    "Killed",      "HitTaken",  "Died",       "Revived",
    "AgainPressed", "ExitedToMenu", "BossTapped", "BossFell",  "GrabStarted", "GrabBroken",
    "PickupTaken", "SkillUsed",  "CoinsPrize",  "ScoreMilestone", "MatchPaused", "MatchResumed"};

}  // namespace

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::Jumping: return "jumping";
    case Kind::Boss: return "boss";
    case Kind::Telekinetic: return "telekinetic";
    case Kind::Pickup: return "pickup";
    case Kind::Other: break;
  }
  return "other";
}

const char* Name(Order order) {
  switch (order) {
    case Order::Left: return "Left";
    case Order::Right: return "Right";
    case Order::Down: return "Down";
    case Order::All: return "All";
  }
  return "?";
}

const char* Name(Source source) {
  switch (source) {
    case Source::Swipe: return "swipe";
    case Source::Tap: return "tap";
    case Source::Hands: return "hands";
    case Source::Spears: return "spears";
    case Source::Gaze: return "gaze";
    case Source::Other: break;
  }
  return "other";
}

const char* Name(Skill skill) {
  switch (skill) {
    case Skill::Hands: return "hands";
    case Skill::Shield: return "shield";
    case Skill::Spears: return "spears";
    case Skill::Wind: return "wind";
  }
  return "?";
}

const char* Name(const Fact& fact) { return kFactNames[fact.index()]; }

Kind KindOf(const gloam::SceneObject& object) {
  // The first match wins: an object with both ZombieJump and ZombieUsual counts as Jumping.
  if (object.GetComponent<AI::ZombieBoss>()) return Kind::Boss;
  if (object.GetComponent<AI::ZombieJump>()) return Kind::Jumping;
  if (object.GetComponent<AI::ZombieUsual>()) return Kind::Plain;
  if (object.GetComponent<AI::ZombieTelekinesis::ZombieTelekinesis>()) return Kind::Telekinetic;
  if (object.GetComponent<other::HpItem>()) return Kind::Pickup;
  return Kind::Other;
}

Attachment& Attachment::operator=(Attachment&& other) noexcept {
  // Without this test, assigning an attachment to itself would detach its own listener.
  if (this != &other) {
    Detach();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Attachment::Detach() noexcept {
  if (id_ == 0) return;
  const std::uint64_t id = std::exchange(id_, 0);
  Registry& r = registry;
  const auto it = std::find_if(r.entries.begin(), r.entries.end(),
                               [id](const std::unique_ptr<Entry>& e) { return e->id == id && e->live; });
  if (it == r.entries.end()) return;  // another thread's, or its engine is gone
  (*it)->live = false;
  // The count follows live entries, not the list's length, so it drops now even when the sweep has
  // to wait.
  --internal::listeners;
  r.holes = true;
  r.Sweep();
}

Attachment AttachListener(gloam::Engine& engine, Listener listener) {
  if (gloam::Engine::TryCurrent() != &engine)
    throw std::logic_error("match facts: attach listeners to the current engine of the calling thread");
  if (!listener) throw std::invalid_argument("match facts: the listener is empty");
  // Relaxed order is enough, since only uniqueness matters. Numbers start at 1, which leaves 0 to
  // mean an attachment that holds nothing.
  const std::uint64_t id = nextId.fetch_add(1, std::memory_order_relaxed);
  registry.entries.push_back(std::make_unique<Entry>(Entry{id, std::move(listener), true}));
  ++internal::listeners;
  return Attachment(id);
}

namespace internal {

void Raise(const Fact& fact) {
  Registry& r = registry;
  ++r.raising;
  // Those attached by a listener during this raise hear the next fact.
  const std::size_t count = r.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = r.entries[i].get();  // the entry stays put even if the list grows meanwhile
    if (!e->live) continue;
    // A throwing listener is logged and the rest still hear the fact. An exception let through
    // would also skip the decrement below, and no later sweep would ever run.
    try {
      e->listener(fact);
    } catch (const std::exception& ex) {
      gloam::Log::Error(fmt::format("exception in the match-fact listener ({}): {}", Name(fact), ex.what()));
    } catch (...) {
      gloam::Log::Error(fmt::format("unknown exception in the match-fact listener ({})", Name(fact)));
    }
  }
  --r.raising;
  r.Sweep();
}

void RaiseSpawn(const gloam::Template* prefab, gloam::SceneObject* clone) {
  // A null clone raises nothing, while a null prefab only leaves the name empty.
  if (!clone) return;
  Raise(Spawned{prefab ? std::string_view(prefab->name()) : std::string_view(), KindOf(*clone), clone,
                clone->transform().position()});
}

void NoteFatalBlow(gloam::SceneObject* attacker, Kind kind) { fatalBlow = {attacker, kind}; }

void ForgetFatalBlow() { fatalBlow = {}; }

void RaiseDeath() {
  // Taken even when nobody listens, so an old blow cannot be blamed for a later death. With none
  // noted, the fact carries Kind::Other and no attacker.
  const FatalBlow blow = std::exchange(fatalBlow, FatalBlow{});
  if (Listening()) Raise(Died{blow.kind, blow.attacker});
}

}  // namespace internal
}  // namespace gloamrest::facts
