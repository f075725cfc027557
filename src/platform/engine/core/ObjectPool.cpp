/*
 * Hands out clones of templates and takes them back for reuse instead of destroying them. Each
 * template, keyed by its address, has a list of the clones built from it and a stack of those now
 * parked. A spawn pops a parked clone or builds one, places it, wakes it and tells the engine; a
 * recycle deactivates it and pushes it back. The parked_ flag on the clone, not the lists, says
 * which state it is in, so it must change together with the stack.
 */
#include <gloamrest/engine/core/ObjectPool.h>
#include "platform/engine/core/EngineAccess.h"

#include <algorithm>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {

SceneObject* ObjectPool::Take(const Template& prefab, SceneObject* parent, const Vector3* position,
                              const Quaternion* rotation) {
  Entry& entry = entries_[&prefab];
  SceneObject* clone = nullptr;
  // Pops the latest parked first and drops for good any that were destroyed while parked.
  while (!entry.parked.empty() && !clone) {
    SceneObject* candidate = entry.parked.back();
    entry.parked.pop_back();
    if (!candidate->isDestroyed()) clone = candidate;
  }
  const bool reused = clone != nullptr;
  if (!reused) {
    clone = &prefab.Build(engine_, parent);
    clone->SetName(prefab.name() + "(Clone)");
    clone->sourceTemplate_ = &prefab;
    clone->pooled_ = true;
    // Listed once, when built; a reused clone is already here, and parking does not remove it.
    entry.spawned.push_back(clone);
  } else if (parent && clone->parent() != parent) {
    clone->SetParent(parent, false);
  }
  // Placed before it wakes, so that its enable step sees where it stands.
  if (position) clone->transform().SetPosition(*position);
  if (rotation) clone->transform().SetRotation(*rotation);
  // Cleared before waking, so that a Recycle called while the clone wakes is not turned away as
  // already parked.
  clone->parked_ = false;
  if (reused) {
    clone->SetActive(true);
  } else {
    // A new clone has its flag set directly and is started by Wake, where a reused one goes
    // through SetActive.
    clone->activeSelf_ = true;
    internal::EngineAccess::Wake(engine_, *clone);
  }
  internal::EngineAccess::NotifySpawn(engine_, prefab, *clone);
  return clone;
}

SceneObject* ObjectPool::Spawn(const Template& prefab, Vector3 position, Quaternion rotation) {
  return Take(prefab, nullptr, &position, &rotation);
}

SceneObject* ObjectPool::Spawn(const Template& prefab, SceneObject* parent) {
  return Take(prefab, parent, nullptr, nullptr);
}

void ObjectPool::Recycle(SceneObject* object) {
  if (!object || object->isDestroyed()) return;
  // Objects that no pool built have no template to return to, so they are destroyed instead.
  if (!object->pooled_) {
    engine_.Destroy(object);
    return;
  }
  if (object->parked_) return;
  // Marked before deactivation, so a nested Recycle of the same object stops at the check above
  // and it is pushed only once. The push comes last, so a spawn during deactivation cannot hand it
  // out.
  object->parked_ = true;
  object->SetActive(false);
  entries_[object->sourceTemplate_].parked.push_back(object);
}

void ObjectPool::RecycleAll(const Template& prefab) {
  auto it = entries_.find(&prefab);
  if (it == entries_.end()) return;
  const std::vector<SceneObject*> clones = it->second.spawned;  // Recycle may add to the entry
  // Clones already parked or destroyed pass through here unchanged.
  for (SceneObject* clone : clones) Recycle(clone);
}

bool ObjectPool::IsParked(const SceneObject* object) const {
  return object && object->pooled_ && object->parked_ && !object->isDestroyed();
}

std::size_t ObjectPool::CountParked(const Template& prefab) const {
  auto it = entries_.find(&prefab);
  if (it == entries_.end()) return 0;
  // A parked clone destroyed since stays listed until a spawn passes over it.
  return static_cast<std::size_t>(std::count_if(it->second.parked.begin(), it->second.parked.end(),
                                                [](SceneObject* o) { return !o->isDestroyed(); }));
}

std::size_t ObjectPool::CountSpawned(const Template& prefab) const {
  auto it = entries_.find(&prefab);
  if (it == entries_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(it->second.spawned.begin(), it->second.spawned.end(),
                                                [](SceneObject* o) { return !o->parked_ && !o->isDestroyed(); }));
}

// Forgets the lists only; no clone is destroyed or deactivated here.
void ObjectPool::Clear() { entries_.clear(); }

SceneObject* ObjectPool::SpawnObject(const Template& prefab, Vector3 position, Quaternion rotation) {
  return Engine::Current().pool().Spawn(prefab, position, rotation);
}
SceneObject* ObjectPool::SpawnObject(const Template& prefab, SceneObject* parent) {
  return Engine::Current().pool().Spawn(prefab, parent);
}
void ObjectPool::RecycleObject(SceneObject* object) { Engine::Current().pool().Recycle(object); }
void ObjectPool::RecycleAllOf(const Template& prefab) { Engine::Current().pool().RecycleAll(prefab); }

}  // namespace gloam
