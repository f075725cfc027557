#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam {

// An animation controller driven by named triggers and boolean parameters.
// The headless engine keeps the state a renderer would read: which triggers
// are set, the booleans, and the state the latest trigger led to (the default
// state until then). Every change is also kept in a short record for tests
// and front-ends.
class Animator : public Component {
public:
  struct Change {
    std::uint64_t frame;
    enum class Kind : std::uint8_t { SetTrigger, ResetTrigger, SetBool } kind;
    const std::string* name;  // interned: points at the parameter's own name
    bool value;
  };

  std::string defaultState = "Idle";

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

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
    std::string name;
    bool value;
  };
  // A controller has a handful of parameters: a short scan beats a tree, and
  // a deque keeps every name where the change record points at it.
  using Parameters = std::deque<Parameter>;

  void Record(Change::Kind kind, const std::string& name, bool value);
  template <class Table>  // Parameters, const or not
  static auto* Find(Table& table, std::string_view name) {
    for (auto& p : table)
      if (p.name == name) return &p;
    return static_cast<decltype(&table.front())>(nullptr);
  }
  static const std::string& Intern(Parameters& table, std::string_view name, bool value);

  Parameters triggers_;
  Parameters bools_;
  const std::string* state_ = nullptr;  // null: the default state
  std::vector<Change> ring_;  // a fixed ring, so frame ticks never allocate
  std::size_t next_ = 0;
};

}  // namespace gloam
