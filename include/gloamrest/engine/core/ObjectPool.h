#pragma once

#include <map>
#include <vector>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class Engine;
class SceneObject;
class Template;

// Clones keyed by template. Spawn reactivates a parked clone or makes a new
// one, named "<template>(Clone)" (its Awake and OnEnable run inside the
// call); Recycle deactivates and parks a clone (its routines end).
class ObjectPool {
public:
  explicit ObjectPool(Engine& engine) : engine_(engine) {}

  SceneObject* Spawn(const Template& prefab, Vector3 position, Quaternion rotation);
  SceneObject* Spawn(const Template& prefab, SceneObject* parent);
  // A parked clone is not parked twice; an object the pool did not hand out is destroyed.
  void Recycle(SceneObject* object);
  void RecycleAll(const Template& prefab);

  // A clone of this pool that is parked, waiting for its next spawn.
  bool IsParked(const SceneObject* object) const;
  std::size_t CountParked(const Template& prefab) const;
  std::size_t CountSpawned(const Template& prefab) const;
  // Forgets every clone (their scene is unloading).
  void Clear();

  // Static face of the current engine's pool.
  static SceneObject* SpawnObject(const Template& prefab, Vector3 position, Quaternion rotation);
  static SceneObject* SpawnObject(const Template& prefab, SceneObject* parent);
  static void RecycleObject(SceneObject* object);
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
