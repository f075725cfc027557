#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Routine.h>

namespace gloam {

class Collider2D;
class Engine;
class SceneObject;
class Transform;

// A piece of game logic attached to a scene object. The engine calls its hooks:
//
//   Awake        once, when the object is first active (for a pool clone: inside the spawn)
//   OnEnable     each time the component becomes active and enabled; the first time before Start
//   Start        once, before its first Update
//   Update       once per frame while active and enabled
//   OnDisable    each time it stops being active and enabled
//   OnDestroy    when it or its object is destroyed, or its scene unloads
//
// OnApplicationPause and OnApplicationQuit come from the host. An exception that
// escapes a hook is caught and logged; the frame goes on.
class Component {
public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    if (enabled_ != enabled) ChangeEnabled(enabled);
  }
  bool isActiveAndEnabled() const;

  // The registered type name ("AI::ZombieAttack"), or the C++ name if unregistered.
  std::string typeName() const;

  template <class T>
  T* GetComponent() const;

  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // Without an override the component leaves the frame's update list after
  // its first call; an override need not (and should not) call this one.
  virtual void Update() { noUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // 2D contacts between this object's 2D shapes and another's, once per
  // frame before the Updates: enter on the first frame, stay while touching,
  // exit on the first frame apart.
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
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
