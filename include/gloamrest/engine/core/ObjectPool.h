#pragma once

#include <map>
#include <vector>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class Engine;
class SceneObject;
class Template;

/// Clones keyed by template. Spawn reactivates a parked clone or makes a new
/// one, named `<template>(Clone)` (its Awake and OnEnable run inside the
/// call; Start in the next frame); Recycle deactivates and parks a clone (its routines
/// end). A scene load forgets every clone, with the scene that held them.
class ObjectPool {
public:
  /// The engine makes its own (Engine::pool()).
  explicit ObjectPool(Engine& engine) : engine_(engine) {}

  /// A clone placed at a world position and rotation before it wakes. A new clone is a root
  /// of the active scene; a reused one keeps the parent it had. Never null.
  SceneObject* Spawn(const Template& prefab, Vector3 position, Quaternion rotation);
  /// A clone under `parent` (null: a new clone is a root, a reused one keeps its parent).
  /// A new clone stands where the template placed it, a reused one where it was recycled.
  /// Never null.
  SceneObject* Spawn(const Template& prefab, SceneObject* parent);
  /// Parks a clone: deactivates it (OnDisable, routines end) until a later Spawn. A parked
  /// clone is not parked twice; null or a destroyed object: nothing; an object the pool did
  /// not hand out (a child of a clone too) is destroyed.
  void Recycle(SceneObject* object);
  /// Parks every clone of the template that is out.
  void RecycleAll(const Template& prefab);

  /// A clone of this pool that is parked, waiting for its next spawn.
  bool IsParked(const SceneObject* object) const;
  /// Clones of the template waiting in the pool.
  std::size_t CountParked(const Template& prefab) const;
  /// Clones of the template that are out: handed out, not parked, not destroyed.
  std::size_t CountSpawned(const Template& prefab) const;
  /// Forgets every clone (the engine calls it when their scene is unloading).
  void Clear();

  /// Static faces of the current engine's pool; each throws std::logic_error when no engine
  /// is current.
  static SceneObject* SpawnObject(const Template& prefab, Vector3 position, Quaternion rotation);
  /// As Spawn under a parent.
  static SceneObject* SpawnObject(const Template& prefab, SceneObject* parent);
  /// As Recycle.
  static void RecycleObject(SceneObject* object);
  /// As RecycleAll.
  static void RecycleAllOf(const Template& prefab);

private:
  SceneObject* Take(const Template& prefab, SceneObject* parent, const Vector3* position,
                    const Quaternion* rotation);

  struct Entry {
    std::vector<SceneObject*> parked;
    std::vector<SceneObject*> spawned;
  };
  Engine& engine_;
  std::map<const Template*, Entry> entries_;
};

}  // namespace gloam
