/*
 * Stores an animator's triggers and bools by numeric id and can keep a ring of recent changes. The
 * AnimatorParameter constructor resolves a name, under a lock, to an id and a pointer to its text;
 * later reads and writes use the id in this animator's own tables. Setters go through Intern,
 * which finds or adds the entry, then Record, which keeps the change only while the engine asks
 * for it. changes() unrolls the ring, oldest first, and turns ids back into names.
 */
#include <gloamrest/engine/media/Animator.h>

#include <deque>
#include <map>
#include <mutex>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {
namespace {

// Names of every parameter any controller has used, process-wide: engines on
// several threads share it, so it is locked; a resolved parameter never looks
// here again.
struct ParameterNames {
  std::mutex mutex;
  // The transparent comparator lets a string_view be searched for without building a std::string.
  std::map<std::string, std::uint32_t, std::less<>> ids;
  std::deque<std::string> names;  // by id; a deque keeps each name in place
};

ParameterNames& Names() {
  static ParameterNames names;
  return names;
}

}  // namespace

// The lock covers the indexing, since an append on another thread may rearrange the deque's inner
// bookkeeping. The returned pointer stays good after unlocking because names are only appended.
static const std::string* NameOf(std::uint32_t id) {
  ParameterNames& table = Names();
  const std::lock_guard lock(table.mutex);
  return &table.names[id];
}

AnimatorParameter::AnimatorParameter(std::string_view name) {
  ParameterNames& table = Names();
  const std::lock_guard lock(table.mutex);
  if (const auto found = table.ids.find(name); found != table.ids.end()) {
    id_ = found->second;
  } else {
    // The id is the index the name is about to take: with three names stored, the next gets id 3
    // and sits at names[3].
    id_ = static_cast<std::uint32_t>(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id_);
  }
  name_ = &table.names[id_];
}

void Animator::Reflect(TypeBuilder<Animator>& t) { t.Field("defaultState", &Animator::defaultState); }

// Inlined into each change: without a record kept, a change costs the test.
[[gnu::always_inline]] inline void Animator::Record(Change::Kind kind, const Parameter& parameter, bool value) {
  const Engine& engine = gameObject().engine();
  if (engine.keepsAnimatorChanges()) Keep(engine.frameCount(), kind, parameter, value);
}

void Animator::Keep(std::uint64_t frame, Change::Kind kind, const Parameter& parameter, bool value) {
  // The frame number is split into 32 low and 16 high bits: frame 4294967301 (2^32 + 5) is kept as
  // low 5, high 1.
  const Recorded change{static_cast<std::uint32_t>(frame), parameter.id, static_cast<std::uint16_t>(frame >> 32),
                        kind, value};
  // The ring takes its full capacity at the first recorded change, so an animator that records
  // none reserves nothing.
  if (ring_.size() < kChangesKept) {
    if (ring_.capacity() < kChangesKept) ring_.reserve(kChangesKept);
    ring_.push_back(change);
  } else {
    ring_[next_] = change;
  }
  // The index wraps to 0 just as the ring fills, so from then on it points at the oldest entry,
  // the next to be overwritten.
  next_ = next_ + 1 == kChangesKept ? 0 : next_ + 1;
}

std::vector<Animator::Change> Animator::changes() const {
  std::vector<Change> ordered;
  ordered.reserve(ring_.size());
  // With room for 4 and next_ at 1, a full ring is read as 1, 2, 3, 0; one still filling starts at
  // 0.
  const std::size_t start = ring_.size() < kChangesKept ? 0 : next_;
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    const Recorded& r = ring_[(start + i) % ring_.size()];
    ordered.push_back(
        Change{static_cast<std::uint64_t>(r.frameHigh) << 32 | r.frameLow, NameOf(r.id), r.kind, r.value});
  }
  return ordered;
}

// Even a reset of an unused parameter adds an entry, so Record has one to refer to.
Animator::Parameter& Animator::Intern(Parameters& table, const AnimatorParameter& parameter, bool value) {
  if (Parameter* found = table.Find(parameter.id_)) {
    found->value = value;
    return *found;
  }
  return table.Add(Parameter{parameter.id_, value});
}

// By name: resolved first (a name is looked up in the shared table, so these
// are for calls outside frame ticks).
void Animator::SetTrigger(std::string_view name) { SetTrigger(AnimatorParameter(name)); }

void Animator::ResetTrigger(std::string_view name) { ResetTrigger(AnimatorParameter(name)); }

bool Animator::IsTriggerSet(std::string_view name) const { return IsTriggerSet(AnimatorParameter(name)); }

void Animator::SetBool(std::string_view name, bool value) { SetBool(AnimatorParameter(name), value); }

bool Animator::GetBool(std::string_view name) const { return GetBool(AnimatorParameter(name)); }

void Animator::SetTrigger(const AnimatorParameter& parameter) {
  const Parameter& p = Intern(triggers_, parameter, true);
  // Points at the shared name text. ResetTrigger leaves it alone, so it names the last trigger set
  // until Rebind.
  state_ = parameter.name_;
  Record(Change::Kind::SetTrigger, p, true);
}

void Animator::ResetTrigger(const AnimatorParameter& parameter) {
  Record(Change::Kind::ResetTrigger, Intern(triggers_, parameter, false), false);
}

bool Animator::IsTriggerSet(const AnimatorParameter& parameter) const {
  const Parameter* p = triggers_.Find(parameter.id_);
  return p && p->value;
}

void Animator::SetBool(const AnimatorParameter& parameter, bool value) {
  Record(Change::Kind::SetBool, Intern(bools_, parameter, value), value);
}

bool Animator::GetBool(const AnimatorParameter& parameter) const {
  const Parameter* p = bools_.Find(parameter.id_);
  return p && p->value;
}

// Bools keep their values, and no change is recorded for the cleared triggers.
void Animator::Rebind() {
  triggers_.ForEach([](Parameter& p) { p.value = false; });
  state_ = nullptr;
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::Animator, "Animator");
