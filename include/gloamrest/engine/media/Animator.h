#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A parameter name resolved once to a number, the same in every controller
/// and thread; a frame tick then sets it without comparing names:
///
/// ```cpp
///   static const gloam::AnimatorParameter kRun{"Run"};
///   anim->SetTrigger(kRun);
/// ```
///
/// Making one takes a process-wide lock and may allocate (the first time a
/// name is seen): make them once (static), not per frame. Names are never
/// forgotten, so a program should use a fixed set of them.
class AnimatorParameter {
public:
  /// Resolves `name`; the first use of a name in the process adds it.
  explicit AnimatorParameter(std::string_view name);
  /// The number of the name, from 0, given in order of first use in the process.
  std::uint32_t id() const { return id_; }
  /// The name; the text lives as long as the process.
  const std::string& name() const { return *name_; }

private:
  friend class Animator;
  std::uint32_t id_;
  const std::string* name_;  // interned: lives as long as the process
};

/// An animation controller driven by named triggers and boolean parameters.
/// The headless engine keeps the state a renderer would read: which triggers
/// are set, the booleans, and the state the latest trigger led to (the
/// default state until then). While the engine keeps animator changes
/// (Engine::KeepAnimatorChanges, off by default, so that a frame tick of the
/// game does not pay for it), every change is also kept in a short record for
/// tests and front-ends. Any name may be used; a name never set reads as
/// false. Triggers stay set until ResetTrigger or Rebind: nothing consumes
/// them, since no state machine runs here. The calls work on a disabled
/// controller too. Scene type name "Animator".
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
  /// One entry of the change record.
  struct Change {
    /// The engine frame (Engine::frameCount()) the change was made in.
    std::uint64_t frame;
    /// The parameter's name; interned, it lives as long as the process.
    const std::string* name;
    /// Which call made the change.
    enum class Kind : std::uint8_t { SetTrigger, ResetTrigger, SetBool };
    /// \copydoc Kind
    Kind kind;
    /// The value set: true for SetTrigger, false for ResetTrigger, the boolean for SetBool.
    bool value;
  };

  /// The state before any trigger (and after Rebind). Scene-data field.
  std::string defaultState = "Idle";

  /// Sets the trigger and makes it the current state; recorded.
  void SetTrigger(std::string_view name);
  /// Clears the trigger (the current state stays); recorded, also when it was not set.
  void ResetTrigger(std::string_view name);
  /// Whether the trigger is set; false for a name never used.
  bool IsTriggerSet(std::string_view name) const;
  /// Sets a boolean parameter; recorded, also when the value does not change.
  void SetBool(std::string_view name, bool value);
  /// The boolean parameter; false for a name never set.
  bool GetBool(std::string_view name) const;
  /// The same by resolved parameter: what a frame tick should use (no name
  /// compare, no lock, no allocation once the controller knows the parameter).
  void SetTrigger(const AnimatorParameter& parameter);
  /// As ResetTrigger(name).
  void ResetTrigger(const AnimatorParameter& parameter);
  /// As IsTriggerSet(name).
  bool IsTriggerSet(const AnimatorParameter& parameter) const;
  /// As SetBool(name, value).
  void SetBool(const AnimatorParameter& parameter, bool value);
  /// As GetBool(name).
  bool GetBool(const AnimatorParameter& parameter) const;

  /// The name of the latest trigger set (the state it led to), or defaultState.
  const std::string& currentState() const { return state_ ? *state_ : defaultState; }
  /// Back to the default state with no trigger set (booleans stay); not recorded.
  void Rebind();

  /// The latest changes made while the engine kept them, oldest first: at
  /// most kChangesKept, older ones are overwritten. Builds a new list on each
  /// call (it allocates): for tests and front-ends, not for a frame tick.
  std::vector<Change> changes() const;
  /// Empties the change record.
  void ClearChanges() {
    ring_.clear();
    next_ = 0;
  }
  /// How many changes the record keeps.
  static constexpr std::size_t kChangesKept = 256;

  /// Scene-data fields: defaultState.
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
