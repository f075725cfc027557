/*
 * Finds which 2D colliders overlap and tells the components on both objects when an overlap
 * begins, lasts or ends. Step computes the world shapes, tests the pairs, compares them with the
 * previous contacts, and delivers exits before enters and stays. Hooks run during this and may
 * unregister shapes, so a shape carries its list position in slot_ and a counter, epoch_, that
 * voids events already queued. Contacts stay sorted by slots, which the comparison walk and the
 * binary search depend on.
 */
#include <gloamrest/engine/world/Physics2D.h>

#include <algorithm>

#include <fmt/format.h>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {
namespace {

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

}  // namespace

void Physics2D::Register(Collider2D& shape) {
  if (shape.slot_ != kNoSlot) return;
  shape.slot_ = shapes_.size();
  shapes_.push_back(&shape);
}

void Physics2D::Unregister(Collider2D& shape) {
  const std::size_t slot = shape.slot_;
  if (slot == kNoSlot) return;
  // Ordered removal keeps the registration order, which the pair order rests on.
  shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(slot));
  // Every later shape moved down one place, so its slot must follow.
  for (std::size_t i = slot; i < shapes_.size(); ++i) shapes_[i]->slot_ = i;
  shape.slot_ = kNoSlot;
  ++shape.epoch_;  // enters and stays already worked out for it are void

  std::size_t kept = 0;
  for (const Pair& p : contacts_) {
    // Pairs of the removed shape are dropped, and an exit is owed only where an enter was
    // announced.
    if (p.a != &shape && p.b != &shape)
      contacts_[kept++] = p;
    else if (p.entered)
      exits_.push_back(p);
  }
  contacts_.resize(kept);
  FlushExits();
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
  return std::any_of(contacts_.begin(), contacts_.end(), [&](const Pair& p) {
    return (p.a == &a && p.b == &b) || (p.a == &b && p.b == &a);
  });
}

// Orders by the first slot, then the second, so (0, 5) comes before (1, 2).
bool Physics2D::Before(const Pair& x, const Pair& y) {
  return x.a->slot_ != y.a->slot_ ? x.a->slot_ < y.a->slot_ : x.b->slot_ < y.b->slot_;
}

void Physics2D::Step() {
  const std::size_t count = shapes_.size();
  worldShapes_.resize(count);
  // Computed once per step, so every pair is tested against the same snapshot.
  for (std::size_t i = 0; i < count; ++i) worldShapes_[i] = shapes_[i]->worldShape();

  next_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    // Starting past i lists each pair once, lower slot first, and leaves next_ already sorted by
    // Before.
    for (std::size_t j = i + 1; j < count; ++j) {
      if (&shapes_[i]->gameObject() == &shapes_[j]->gameObject()) continue;
      if (Shape2D::Overlap(worldShapes_[i], worldShapes_[j])) next_.push_back({shapes_[i], shapes_[j]});
    }
  }

  // Both lists are in pair order, so one walk tells new, lasting and ended pairs apart.
  pending_.clear();
  // With old pairs (0,1), (0,2) and new pairs (0,2), (1,2), the walk ends (0,1), keeps (0,2) and
  // starts (1,2).
  std::size_t old = 0;
  for (Pair& p : next_) {
    while (old < contacts_.size() && Before(contacts_[old], p)) {
      if (contacts_[old].entered) exits_.push_back(contacts_[old]);
      ++old;
    }
    const bool lasting = old < contacts_.size() && contacts_[old].a == p.a && contacts_[old].b == p.b;
    if (lasting) p.entered = contacts_[old++].entered;
    // The epochs are noted now, so that delivery can tell whether either shape was unregistered in
    // between.
    pending_.push_back({lasting && p.entered ? Kind::Stay : Kind::Enter, p, p.a->epoch_, p.b->epoch_});
  }
  for (; old < contacts_.size(); ++old)
    if (contacts_[old].entered) exits_.push_back(contacts_[old]);
  contacts_.swap(next_);

  FlushExits();
  auto voided = [](const Pending& e) { return e.pair.a->epoch_ != e.epochA || e.pair.b->epoch_ != e.epochB; };
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending e = pending_[i];
    // A hook before this one took a shape out of the world.
    if (voided(e)) continue;
    if (e.kind == Kind::Enter) {
      // Untouched epochs mean the pair is still listed.
      auto it = std::lower_bound(contacts_.begin(), contacts_.end(), e.pair, &Physics2D::Before);
      // Marked before the hooks run: if one of them unregisters a shape, Unregister then knows
      // that an exit is owed.
      if (it != contacts_.end() && it->a == e.pair.a && it->b == e.pair.b) it->entered = true;
    }
    Deliver(e.kind, *e.pair.a, *e.pair.b);
    // The first side's hooks may have removed either shape, so the second side is checked again.
    if (voided(e)) continue;
    Deliver(e.kind, *e.pair.b, *e.pair.a);
  }
}

void Physics2D::FlushExits() {
  // Hooks may take more shapes out; their exits join this walk.
  if (flushing_) return;
  flushing_ = true;
  for (std::size_t i = 0; i < exits_.size(); ++i) {
    // Copied because a hook may add to exits_ and move its storage.
    const Pair p = exits_[i];
    Deliver(Kind::Exit, *p.a, *p.b);
    Deliver(Kind::Exit, *p.b, *p.a);
  }
  exits_.clear();
  flushing_ = false;
}

const char* Physics2D::HookName(Kind kind) {
  switch (kind) {
    case Kind::Enter: return "OnTriggerEnter2D";
    case Kind::Stay: return "OnTriggerStay2D";
    case Kind::Exit: return "OnTriggerExit2D";
  }
  return "?";
}

void Physics2D::Deliver(Kind kind, Collider2D& self, Collider2D& other) {
  SceneObject& object = self.gameObject();
  // By index: a hook may add components to the object.
  for (std::size_t i = 0; i < object.components().size(); ++i) {
    // Tested on every turn, since a hook may deactivate the object; the remaining components then
    // hear nothing.
    if (!object.activeInHierarchy()) return;
    Component& c = *object.components()[i];
    if (!c.live_ || c.destroyed_) continue;
    // A throwing hook is logged and the components after it still get the event.
    try {
      switch (kind) {
        case Kind::Enter: c.OnTriggerEnter2D(other); break;
        case Kind::Stay: c.OnTriggerStay2D(other); break;
        case Kind::Exit: c.OnTriggerExit2D(other); break;
      }
    } catch (const std::exception& e) {
      object.engine().log().Write(LogLevel::Error, fmt::format("exception in {}.{} on '{}': {}", c.typeName(),
                                                                  HookName(kind), object.path(), e.what()));
    } catch (...) {
      object.engine().log().Write(LogLevel::Error, fmt::format("unknown exception in {}.{} on '{}'",
                                                                  c.typeName(), HookName(kind), object.path()));
    }
  }
}

}  // namespace gloam
