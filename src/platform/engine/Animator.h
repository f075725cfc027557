#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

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
// state until then). Every change is also kept in a short record for tests
// and front-ends.
class Animator : public Component {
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

  // The latest changes, oldest first (at most kChangesKept).
  std::vector<Change> changes() const;
  void ClearChanges() {
    ring_.clear();
    next_ = 0;
  }
  static constexpr std::size_t kChangesKept = 256;

  static void Reflect(TypeBuilder<Animator>& t);

private:
  struct Parameter {
    std::uint32_t id;
    const std::string* name;  // interned, so the change record may point at it
    bool value;
  };
  // A controller has a handful of parameters: a short scan of ids beats a tree.
  using Parameters = std::vector<Parameter>;

  void Record(Change::Kind kind, const std::string& name, bool value);
  template <class Table>  // Parameters, const or not
  static auto* Find(Table& table, std::string_view name) {
    for (auto& p : table)
      if (*p.name == name) return &p;
    return static_cast<decltype(&table.front())>(nullptr);
  }
  template <class Table>
  static auto* Find(Table& table, std::uint32_t id) {
    for (auto& p : table)
      if (p.id == id) return &p;
    return static_cast<decltype(&table.front())>(nullptr);
  }
  static Parameter& Intern(Parameters& table, std::string_view name, bool value);
  static Parameter& Intern(Parameters& table, const AnimatorParameter& parameter, bool value);

  Parameters triggers_;
  Parameters bools_;
  const std::string* state_ = nullptr;  // null: the default state
  std::vector<Change> ring_;  // a fixed ring, so frame ticks never allocate
  std::size_t next_ = 0;
};

}  // namespace gloam
