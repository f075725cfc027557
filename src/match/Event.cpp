#include <gloamrest/match/Event.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace other {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

std::size_t Callback::Hash() const {
  std::size_t h = std::hash<const void*>{}(target_);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<const void*>{}(reinterpret_cast<const void*>(function_)));
  mix(methodType_.hash_code());
  for (std::size_t i = 0; i < sizeof(methodBytes_); i += sizeof(std::size_t)) {
    std::size_t word;
    std::memcpy(&word, methodBytes_ + i, sizeof(word));
    mix(word);
  }
  return h;
}

struct Event::List {
  struct Entry {
    Callback callback;
    std::uint32_t previousEqual;  // the live entry before it equal to it, or none
    bool live;
  };
  struct Hash {
    std::size_t operator()(const Callback& c) const { return c.Hash(); }
  };

  std::size_t refs = 1;  // the event and each raise walking it
  std::vector<Entry> entries;  // in subscription order; removed ones stay as holes
  std::size_t live = 0;
  std::unordered_map<Callback, std::uint32_t, Hash> lastEqual;

  // Closes the holes once they outnumber the entries.
  void Sweep() {
    if (entries.size() - live < 32 || entries.size() - live < live) return;
    std::vector<Entry> kept;
    kept.reserve(live);
    lastEqual.clear();
    for (const Entry& e : entries) {
      if (!e.live) continue;
      const auto index = static_cast<std::uint32_t>(kept.size());
      auto [at, fresh] = lastEqual.try_emplace(e.callback, index);
      kept.push_back({e.callback, fresh ? kNone : at->second, true});
      at->second = index;
    }
    entries = std::move(kept);
  }
};

Event::Event(const Event& other) : list_(other.list_) {
  if (list_) ++list_->refs;
}

Event::~Event() { Release(list_); }

void Event::Release(List* list) {
  if (list && --list->refs == 0) delete list;
}

Event::List& Event::Writable() {
  if (!list_) {
    list_ = new List;
  } else if (list_->refs > 1) {
    // A raise is walking this one: it keeps it, the change goes to a copy.
    auto* copy = new List(*list_);
    copy->refs = 1;
    --list_->refs;
    list_ = copy;
  }
  return *list_;
}

void Event::Subscribe(const Callback& callback) {
  List& list = Writable();
  const auto index = static_cast<std::uint32_t>(list.entries.size());
  auto [at, fresh] = list.lastEqual.try_emplace(callback, index);
  list.entries.push_back({callback, fresh ? kNone : at->second, true});
  at->second = index;
  ++list.live;
}

void Event::Unsubscribe(const Callback& callback) {
  if (!list_ || list_->lastEqual.find(callback) == list_->lastEqual.end()) return;
  List& list = Writable();
  const auto at = list.lastEqual.find(callback);
  List::Entry& entry = list.entries[at->second];
  entry.live = false;
  --list.live;
  if (entry.previousEqual == kNone)
    list.lastEqual.erase(at);
  else
    at->second = entry.previousEqual;
  list.Sweep();
}

std::size_t Event::size() const { return list_ ? list_->live : 0; }

void Event::Raise() const {
  List* snapshot = list_;
  if (!snapshot || snapshot->live == 0) return;
  // Holding the list keeps it alive and unchanged while callbacks
  // (un)subscribe; their changes reach the next raise.
  ++snapshot->refs;
  struct Hold {
    List* list;
    ~Hold() { Release(list); }
  } hold{snapshot};
  const std::size_t count = snapshot->entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const List::Entry& e = snapshot->entries[i];
    if (e.live) e.callback();
  }
}

}  // namespace other
