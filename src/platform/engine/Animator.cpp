/*
 * Holds named triggers and booleans, and writes each set or reset into a ring of recent changes.
 * Setting a trigger also makes its name the current state, while booleans leave the state alone.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/scenedata/Registration.h"

namespace gloam {

void Animator::Reflect(TypeBuilder<Animator>& t) { t.Field("defaultState", &Animator::defaultState); }

// Until the ring is full next_ equals its size; the 256th change wraps it to 0, and from then on
// it marks the oldest entry, the next to be overwritten.
void Animator::Record(Change::Kind kind, const std::string& name, bool value) {
  const Change change{gameObject().engine().frameCount(), kind, &name, value};
  if (ring_.size() < kChangesKept) {
    if (ring_.capacity() < kChangesKept) ring_.reserve(kChangesKept);
    ring_.push_back(change);
  } else {
    ring_[next_] = change;
  }
  next_ = (next_ + 1) % kChangesKept;
}

std::vector<Animator::Change> Animator::changes() const {
  if (ring_.size() < kChangesKept) return ring_;
  // After 258 changes next_ is 2, so the order is slots 2 to 255, then 0 and 1.
  std::vector<Change> ordered(ring_.begin() + static_cast<std::ptrdiff_t>(next_), ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return ordered;
}

// An unknown name is added with the given value, even when that value comes from a reset.
const std::string& Animator::Intern(Parameters& table, std::string_view name, bool value) {
  if (Parameter* found = Find(table, name)) {
    found->value = value;
    return found->name;
  }
  return table.emplace_back(Parameter{std::string(name), value}).name;
}

void Animator::SetTrigger(std::string_view name) {
  const std::string& key = Intern(triggers_, name, true);
  state_ = &key;
  Record(Change::Kind::SetTrigger, key, true);
}

void Animator::ResetTrigger(std::string_view name) {
  Record(Change::Kind::ResetTrigger, Intern(triggers_, name, false), false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const Parameter* p = Find(triggers_, name);
  return p && p->value;
}

void Animator::SetBool(std::string_view name, bool value) {
  Record(Change::Kind::SetBool, Intern(bools_, name, value), value);
}

bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Find(bools_, name);
  return p && p->value;
}

// Rebind leaves no entry in the change record.
void Animator::Rebind() {
  for (Parameter& p : triggers_) p.value = false;
  state_ = nullptr;
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::Animator, "Animator");
