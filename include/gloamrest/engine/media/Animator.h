#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// A parameter name resolved once to a number, the same in every controller
// and thread; a frame tick then sets it without comparing names:
//
//   static const gloam::AnimatorParameter kRun{"Run"};
//   anim->SetTrigger(kRun);
class AnimatorParameter {
public:
  explicit AnimatorParameter(std::string_view name);
  std::uint32_t id() const { return id_; }
  const std::string& name() const { return *name_; }

private:
  friend class Animator;
  std::uint32_t id_;
  const std::string* name_;  // interned: lives as long as the process
};

// An animation controller driven by named triggers and boolean parameters.
// The headless engine keeps the state a renderer would read: which triggers
// are set, the booleans, and the state the latest trigger led to (the default
// state until then). While the engine keeps animator changes
// (Engine::KeepAnimatorChanges, off by default, so that a frame tick of the
// game does not pay for it), every change is also kept in a short record for
// tests and front-ends.
class Animator : public Component {
  // A parameter as kept: its name is the interned one of its id.
  struct Parameter {
    std::uint32_t id;
    bool value;
  };
  // A controller has a handful of parameters: kept inside the controller and
  // scanned by id, a frame tick finds them where the controller already is.
  class Parameters {
  public:
    Parameter* Find(std::uint32_t id) {
      for (Parameter& p : first_) {
        if (p.id == id) return &p;
        if (p.id == kUnused) return nullptr;  // the inline ones fill up in order
      }
      for (Parameter& p : more_)
        if (p.id == id) return &p;
      return nullptr;
    }
    const Parameter* Find(std::uint32_t id) const { return const_cast<Parameters*>(this)->Find(id); }
    Parameter& Add(const Parameter& p) {
      for (Parameter& slot : first_)
        if (slot.id == kUnused) return slot = p;
      return more_.emplace_back(p);
    }
    template <class Fn>
    void ForEach(Fn fn) {
      for (Parameter& p : first_)
        if (p.id != kUnused) fn(p);
      for (Parameter& p : more_) fn(p);
    }

  private:
    static constexpr std::uint32_t kUnused = UINT32_MAX;
    static constexpr std::size_t kInline = 6;
    std::array<Parameter, kInline> first_ = [] {
      std::array<Parameter, kInline> unused{};
      for (Parameter& p : unused) p.id = kUnused;
      return unused;
    }();
    std::vector<Parameter> more_;
  };
  // First of the members, so that a frame tick's triggers lie next to the
  // component's own fields.
  Parameters triggers_;

public:
  struct Change {
    std::uint64_t frame;
    const std::string* name;  // interned: lives as long as the process
    enum class Kind : std::uint8_t { SetTrigger, ResetTrigger, SetBool } kind;
    bool value;
  };

  std::string defaultState = "Idle";

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // The same by resolved parameter: what a frame tick should use.
  void SetTrigger(const AnimatorParameter& parameter);
  void ResetTrigger(const AnimatorParameter& parameter);
  bool IsTriggerSet(const AnimatorParameter& parameter) const;
  void SetBool(const AnimatorParameter& parameter, bool value);
  bool GetBool(const AnimatorParameter& parameter) const;

  // The state the latest trigger led to, or the default state.
  const std::string& currentState() const { return state_ ? *state_ : defaultState; }
  // Back to the default state with no trigger set (booleans stay).
  void Rebind();

  // The latest changes, oldest first (at most kChangesKept), made while the
  // engine kept them.
  std::vector<Change> changes() const;
  void ClearChanges() {
    ring_.clear();
    next_ = 0;
  }
  static constexpr std::size_t kChangesKept = 256;

  static void Reflect(TypeBuilder<Animator>& t);

private:
  void Record(Change::Kind kind, const Parameter& parameter, bool value);
  void Keep(std::uint64_t frame, Change::Kind kind, const Parameter& parameter, bool value);
  static Parameter& Intern(Parameters& table, const AnimatorParameter& parameter, bool value);

  Parameters bools_;
  const std::string* state_ = nullptr;  // null: the default state
  // A change as kept: half a Change, since every controller writes several a frame.
  struct Recorded {
    std::uint32_t frameLow;
    std::uint32_t id;
    std::uint16_t frameHigh;
    Change::Kind kind;
    bool value;
  };
  std::vector<Recorded> ring_;  // a fixed ring, so frame ticks never allocate
  std::size_t next_ = 0;
};

}  // namespace gloam
