#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace gloam {

class SceneObject;
struct MethodInfo;

/// The fixed argument a bound call passes, if any.
using CallArgument = std::variant<std::monostate, int, float, bool, std::string>;

/// A list of callbacks whose targets are set in scene data (a button's click,
/// a slider's change), plus listeners added by code. Each call is contained: an
/// exception in one is logged and the rest still run.
class CallbackList {
public:
  /// One call set in scene data: a method of a component on a target object.
  struct Binding {
    SceneObject* owner = nullptr;  ///< the object whose field holds the list; relative paths start here
    std::string targetPath;        ///< from the owner when it starts with "." ("../Panel"), else as Engine::Find
    std::string componentType;     ///< registered type name, or kObjectTarget
    const MethodInfo* method = nullptr;  ///< null for the object's own SetActive
    /// The fixed argument, or none.
    CallArgument argument;
  };

  /// The component name that addresses the target object itself; its one
  /// bindable method is "SetActive" with a true/false argument.
  static constexpr const char* kObjectTarget = "GameObject";

  /// Calls the bindings in order, then the listeners. A binding whose owner is destroyed is
  /// passed over; one whose target is gone or lacks the component logs a warning and is
  /// passed over. Each call's exception is logged; listeners run uncontained only when no
  /// engine is current.
  void Invoke() const;
  /// Adds a listener, called after the bindings in the order added.
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  /// Removes the listeners added by code (the bindings stay).
  void RemoveAllListeners() { listeners_.clear(); }
  /// Adds a binding (the loader does, from scene data).
  void AddBinding(Binding binding) { bindings_.push_back(std::move(binding)); }

  /// The bindings, in order.
  const std::vector<Binding>& bindings() const { return bindings_; }
  /// Bindings and listeners together.
  std::size_t size() const { return bindings_.size() + listeners_.size(); }

private:
  std::vector<Binding> bindings_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace gloam
