#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace gloam {

class SceneObject;
struct MethodInfo;

// The fixed argument a bound call passes, if any.
using CallArgument = std::variant<std::monostate, int, float, bool, std::string>;

// A list of callbacks whose targets are set in scene data (a button's click,
// a slider's change), plus listeners added by code. Each call is contained: an
// exception in one is logged and the rest still run.
class CallbackList {
public:
  struct Binding {
    SceneObject* owner = nullptr;  // the object whose field holds the list; relative paths start here
    std::string targetPath;
    std::string componentType;
    const MethodInfo* method = nullptr;  // null for the object's own SetActive
    CallArgument argument;
  };

  // The component name that addresses the target object itself; its one
  // bindable method is "SetActive" with a true/false argument.
  static constexpr const char* kObjectTarget = "GameObject";

  void Invoke() const;
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void AddBinding(Binding binding) { bindings_.push_back(std::move(binding)); }

  const std::vector<Binding>& bindings() const { return bindings_; }
  std::size_t size() const { return bindings_.size() + listeners_.size(); }

private:
  std::vector<Binding> bindings_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace gloam
