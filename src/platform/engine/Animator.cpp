#include "platform/engine/Animator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/scenedata/Registration.h"

namespace gloam {

void Animator::Reflect(TypeBuilder<Animator>& t) { t.Field("defaultState", &Animator::defaultState); }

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
  std::vector<Change> ordered(ring_.begin() + static_cast<std::ptrdiff_t>(next_), ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return ordered;
}

const std::string& Animator::Intern(std::map<std::string, bool, std::less<>>& table, std::string_view name,
                                    bool value) {
  auto it = table.find(name);
  if (it == table.end()) return table.emplace(std::string(name), value).first->first;
  it->second = value;
  return it->first;
}

void Animator::SetTrigger(std::string_view name) {
  const std::string& key = Intern(triggers_, name, true);
  if (state_ != key) state_ = key;
  Record(Change::Kind::SetTrigger, key, true);
}

void Animator::ResetTrigger(std::string_view name) {
  Record(Change::Kind::ResetTrigger, Intern(triggers_, name, false), false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
  Record(Change::Kind::SetBool, Intern(bools_, name, value), value);
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::Rebind() {
  for (auto& [name, set] : triggers_) set = false;
  state_.clear();
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::Animator, "Animator");
