#include <gloamrest/match/Event.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace other {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

// The target, the function and the method's bytes: equal callbacks hash
// alike. The method's type is left out: hashing it would hash its name on
// every call, and the bytes already tell the methods apart.
std::size_t Callback::Hash() const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(target_);
  auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  };
  mix(reinterpret_cast<std::uintptr_t>(function_));
  for (std::size_t i = 0; i < sizeof(methodBytes_); i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, methodBytes_ + i, sizeof(word));
    mix(word);
  }
  // Spread the low bits, which pick the table slot (heap addresses share theirs).
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

struct Event::List {
  struct Entry {
    Callback callback;
    std::uint32_t previousEqual;  // the live entry before it equal to it, or none
    bool live;
  };

  std::size_t refs = 1;  // the event and each raise walking it
  std::vector<Entry> entries;  // in subscription order; removed ones stay as holes
  std::size_t live = 0;

  // For each distinct live callback, its last entry: an open-addressed table
  // of entry numbers (linear probing, at most half full). Subscribing only
  // appends; the entries come into the table when a removal needs it, in one
  // pass over those added since (a wave of spawns subscribes thousands in a
  // frame, each far from the table's last use).
  struct Slot {
    std::uint32_t entry = kNone;  // kNone: empty
    std::uint32_t hash = 0;       // its callback's, kept: it places the slot and skips most unequal entries unread
  };
  std::vector<Slot> lastEqual;
  std::size_t distinct = 0;
  std::size_t indexed = 0;  // entries before it are in the table

  void Index() {
    for (; indexed < entries.size(); ++indexed)
      entries[indexed].previousEqual = NoteLast(static_cast<std::uint32_t>(indexed));
  }

  std::size_t Mask() const { return lastEqual.size() - 1; }
  static std::uint32_t HashOf(const Callback& callback) { return static_cast<std::uint32_t>(callback.Hash()); }

  // The slot holding `callback`'s last entry, or the empty slot where it would go.
  Slot& Find(const Callback& callback, std::uint32_t hash) {
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = lastEqual[i];
      if (slot.entry == kNone || (slot.hash == hash && entries[slot.entry].callback == callback)) return slot;
    }
  }
  Slot* FindLive(const Callback& callback) {
    if (distinct == 0) return nullptr;
    Slot& slot = Find(callback, HashOf(callback));
    return slot.entry == kNone ? nullptr : &slot;
  }
  // Notes `index` as the last entry of its callback; returns the one before, or kNone.
  std::uint32_t NoteLast(std::uint32_t index) {
    if ((distinct + 1) * 2 > lastEqual.size()) Grow();
    const Callback& callback = entries[index].callback;
    const std::uint32_t hash = HashOf(callback);
    Slot& slot = Find(callback, hash);
    const std::uint32_t before = slot.entry;
    if (before == kNone) ++distinct;
    slot = {index, hash};
    return before;
  }
  void Erase(Slot& erased) {
    // Later slots of its run move back, so that a probe still meets no gap.
    std::size_t gap = static_cast<std::size_t>(&erased - lastEqual.data());
    for (std::size_t i = (gap + 1) & Mask(); lastEqual[i].entry != kNone; i = (i + 1) & Mask()) {
      const std::size_t home = lastEqual[i].hash & Mask();
      // It may fill the gap when its home is not in the stretch (gap, i].
      if (((i - home) & Mask()) >= ((i - gap) & Mask())) {
        lastEqual[gap] = lastEqual[i];
        gap = i;
      }
    }
    lastEqual[gap] = Slot{};
    --distinct;
  }
  void Grow() {
    std::vector<Slot> old = std::move(lastEqual);
    lastEqual.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    for (const Slot& s : old) {
      if (s.entry == kNone) continue;
      std::size_t i = s.hash & Mask();
      while (lastEqual[i].entry != kNone) i = (i + 1) & Mask();
      lastEqual[i] = s;
    }
  }

  // Closes the holes once they outnumber the entries.
  void Sweep() {
    if (entries.size() - live < 32 || entries.size() - live < live) return;
    std::vector<Entry> kept;
    kept.reserve(live);
    for (const Entry& e : entries)
      if (e.live) kept.push_back({e.callback, kNone, true});
    entries = std::move(kept);
    std::fill(lastEqual.begin(), lastEqual.end(), Slot{});
    distinct = 0;
    indexed = 0;
    Index();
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
  list.entries.push_back({callback, kNone, true});
  ++list.live;
}

void Event::Unsubscribe(const Callback& callback) {
  if (!list_) return;
  list_->Index();  // a raise walking the list reads neither the table nor the links
  const List* shared = list_;
  List::Slot* at = list_->FindLive(callback);
  if (!at) return;
  List& list = Writable();
  if (&list != shared) at = list.FindLive(callback);  // a raise keeps the old list: the copy's own slot
  List::Entry& entry = list.entries[at->entry];
  entry.live = false;
  --list.live;
  if (entry.previousEqual == kNone)
    list.Erase(*at);
  else
    at->entry = entry.previousEqual;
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
