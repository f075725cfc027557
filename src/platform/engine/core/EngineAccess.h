#pragma once

#include <gloamrest/engine/core/Engine.h>

namespace gloam::internal {

// The engine's hooks for the pool, the component base and the engine's own
// components; hosts and game code never call them, so they are not installed.
struct EngineAccess {
  static void Wake(Engine& e, SceneObject& root) { e.Wake(root); }
  static void ComponentAttached(Engine& e, Component& c) { e.ComponentAttached(c); }
  static void ActivationChanged(Engine& e, Component& c) { e.ActivationChanged(c); }
  static RoutineId StartRoutine(Engine& e, Component& owner, Routine routine) {
    return e.StartRoutine(owner, std::move(routine));
  }
  static void StopRoutine(Engine& e, Component& owner, RoutineId id) { e.StopRoutine(owner, id); }
  static void StopAllRoutines(Engine& e, Component& owner) { e.StopAllRoutines(owner); }
  static void RegisterAgent(Engine& e, NavMeshAgent& agent) { e.RegisterAgent(agent); }
  static void UnregisterAgent(Engine& e, NavMeshAgent& agent) { e.UnregisterAgent(agent); }
  static void RegisterCollider(Engine& e, Collider& collider) { e.RegisterCollider(collider); }
  static void UnregisterCollider(Engine& e, Collider& collider) { e.UnregisterCollider(collider); }
  static void CameraChanged(Engine& e) { e.CameraChanged(); }
  static void NotifySpawn(Engine& e, const Template& prefab, SceneObject& clone) { e.NotifySpawn(prefab, clone); }
};

}  // namespace gloam::internal
