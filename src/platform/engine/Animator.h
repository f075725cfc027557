#pragma once

#include <cstdint>
#include <vector>
#include <map>
#include <string>
#include <string_view>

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
  const std::string& currentState() const { return state_.empty() ? defaultState : state_; }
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
  void Record(Change::Kind kind, const std::string& name, bool value);
  const std::string& Intern(std::map<std::string, bool, std::less<>>& table, std::string_view name, bool value);

  std::map<std::string, bool, std::less<>> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::string state_;
  std::vector<Change> ring_;  // a fixed ring, so frame ticks never allocate
  std::size_t next_ = 0;
};

}  // namespace gloam
