#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Routine.h>

namespace gloam {

class Collider2D;
class Engine;
class SceneObject;
class Transform;

/// A piece of game logic attached to a scene object. Derive from it, override the hooks you
/// need, and add it with SceneObject::AddComponent (or name its registered type in scene
/// data). The engine calls the hooks in this order:
///
///   Awake        once, when the object is first active (for a pool clone: inside the spawn)
///   OnEnable     each time the component becomes active and enabled; the first time before Start
///   Start        once, at the first frame start after it was enabled, before its first Update
///   Update       once per frame while active and enabled, in creation order
///   OnDisable    each time it stops being active and enabled
///   OnDestroy    when it or its object is destroyed, or its scene unloads
///
/// OnApplicationPause and OnApplicationQuit come from the host. An exception that escapes a
/// hook is caught and logged with the type, the hook and the object path; the frame goes on.
///
/// A component lives as long as its object: a pointer to one stays readable until its scene
/// unloads (persistent objects: until the engine goes). Across frames check
/// `gameObject().isDestroyed()` or isActiveAndEnabled() before using a held one.
class Component {
public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  /// The object it is attached to, for its whole life.
  SceneObject& gameObject() const { return *owner_; }
  /// Its object's transform.
  Transform& transform() const;

  /// Its own enabled flag (true at first), whatever its object's activation.
  bool enabled() const { return enabled_; }
  /// Disabling runs OnDisable now if it was live and stops its Updates; its routines go on
  /// (deactivating the object ends them). Enabling on an active object runs OnEnable now,
  /// and Start at the next start phase of a frame if it never started.
  void SetEnabled(bool enabled) {
    if (enabled_ != enabled) ChangeEnabled(enabled);
  }
  /// True between its OnEnable and its OnDisable: enabled, object active, not destroyed.
  bool isActiveAndEnabled() const;

  /// The registered type name ("AI::ZombieAttack"), or the C++ name if unregistered.
  std::string typeName() const;

  /// The first live component of type T on the same object, or null (SceneObject::GetComponent).
  template <class T>
  T* GetComponent() const;

  /// Runs the routine's body up to its first wait now, then resumes it after the Updates of
  /// the frame its wait ends in (see Routine). Returns an id for StopRoutine. On an inactive
  /// object or a destroyed component it logs a warning, never runs the body and returns 0.
  RoutineId StartRoutine(Routine routine);
  /// Ends one of this component's routines where it stands (its locals are destroyed); a
  /// routine that stops itself ends at its next wait. 0, an ended routine or another
  /// component's: nothing.
  void StopRoutine(RoutineId id);
  /// Ends every routine of this component, as StopRoutine.
  void StopAllRoutines();

protected:
  /// Once, when its object is first active in the hierarchy, even when the component itself
  /// is disabled; fields from scene data are already set. For a clone: inside the spawn call.
  virtual void Awake() {}
  /// Each time it becomes active and enabled; the first time right after Awake.
  virtual void OnEnable() {}
  /// Once, in the start phase of the first frame that finds it enabled: after that frame's
  /// input, clicks and service answers, before its 2D contacts and Updates (docs/frame.md).
  virtual void Start() {}
  /// Once per frame while active and enabled, after its Start, in creation order.
  /// Without an override the component leaves the frame's update list after
  /// its first call; an override need not (and should not) call this one.
  virtual void Update() { noUpdate_ = true; }
  /// Each time it stops being active and enabled: disabled, its object or a parent
  /// deactivated, destroyed, or its scene unloading.
  virtual void OnDisable() {}
  /// Once, when it or its object is destroyed, its scene unloads or the engine goes; after
  /// OnDisable, with its routines already ended. Only for a component that woke (Awake ran).
  virtual void OnDestroy() {}
  /// From Engine::Pause, to every woken component on an active object, enabled or not.
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// Once, from Engine::Quit or Application::Quit, as OnApplicationPause.
  virtual void OnApplicationQuit() {}
  /// 2D contacts between this object's 2D shapes and another's, once per
  /// frame before the Updates: enter on the first frame, stay while touching,
  /// exit on the first frame apart, or at once when a shape is disabled. Only active, enabled
  /// components hear them; shapes of one object never touch each other.
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  /// Each later frame the two still touch.
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  /// The first frame apart, or when a shape is disabled.
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

private:
  friend class Engine;
  friend class SceneObject;
  friend class Physics2D;
  friend class RoutineScheduler;

  void ChangeEnabled(bool enabled);

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool live_ = false;       // OnEnable delivered, OnDisable not yet
  bool destroyed_ = false;
  bool noUpdate_ = false;   // its type has no Update of its own
  std::uint32_t routineCount_ = 0;
  std::uint32_t firstRoutine_ = UINT32_MAX;  // its routines, linked in the scheduler
};

}  // namespace gloam

#include <gloamrest/engine/core/SceneObject.h>

template <class T>
T* gloam::Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
