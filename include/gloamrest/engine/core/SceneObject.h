#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gloamrest/engine/core/Transform.h>

namespace gloam {

namespace scenedata {
struct Access;
}

class Component;
class Engine;
class Scene;
class Template;

/// An entity of a scene: a name, a tag, an active flag, a transform, children and attached
/// components. The engine owns every scene object and frees it only with its scene.
///
/// Which pointers may be kept across frames, and what to check before using one:
/// - A SceneObject*, a Component* on it, its Transform& and a Template* of its scene stay
///   readable until that scene unloads (LoadScene, a background load taking over,
///   LoadSceneFromText); objects kept with Engine::DontDestroyOnLoad until the engine goes.
/// - A destroyed object stays readable: check isDestroyed() before acting on a held one. Its
///   components are no longer live (Component::isActiveAndEnabled() is false).
/// - A pointer held across a scene load dangles unless its target is persistent: a
///   persistent holder drops what it holds into a scene when that scene goes (the target's
///   OnDestroy can tell it) and looks it up again.
/// - A pool clone that was recycled is inactive, not destroyed, and may come back from a
///   later Spawn as a new clone: ObjectPool::IsParked tells.
class SceneObject {
public:
  /// For the engine and the loader: an object made this way belongs to no scene and never
  /// runs. Use Engine::CreateObject.
  SceneObject(Engine& engine, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  /// Its name, as Find and paths read it.
  const std::string& name() const { return name_; }
  /// Renames it; paths and Find follow at once.
  void SetName(std::string name) { name_ = std::move(name); }
  /// Its tag, "Untagged" unless set ("MainCamera", "Player", ...).
  const std::string& tag() const { return tag_; }
  /// Retags it (Engine::mainCamera() looks again only when a camera is enabled or disabled).
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  /// True when its tag is exactly `tag`.
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  /// Its own active flag (true at first).
  bool activeSelf() const { return activeSelf_; }
  /// True when it and every parent are active, it runs, and it is not destroyed.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs, inside the call, Awake (the first time, of every component) and
  /// OnEnable (of the enabled ones) on it and below it; deactivating runs their OnDisable
  /// and ends the routines of all of them, enabled or not. On a destroyed object only the flag changes.
  void SetActive(bool active);

  /// Position, rotation and scale, relative to its parent.
  Transform& transform() { return transform_; }
  /// Read-only.
  const Transform& transform() const { return transform_; }

  /// Its parent, or null for a root.
  SceneObject* parent() const { return parent_; }
  /// Its children, in the order they were added; children destroyed in this frame are
  /// still counted (isDestroyed) until the frame's end.
  std::size_t childCount() const { return children_.size(); }
  /// The child at `index`, which must be below childCount() (otherwise undefined).
  SceneObject* GetChild(std::size_t index) const { return children_[index].get(); }
  /// The direct child with this name that is not destroyed, or null.
  SceneObject* FindChild(std::string_view name) const;
  /// A descendant by relative path ("Panel/Button"), or null; an empty path gives this one.
  SceneObject* FindPath(std::string_view path) const;
  /// Moves the object under `parent` (null: to its scene's roots), keeping its world
  /// position and rotation when `worldPositionStays`. Activation follows the new parent.
  /// Its own parent, itself or one of its descendants: nothing changes.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);

  /// "Canvas/AgainButton" for the object AgainButton under the root Canvas. Made on each
  /// call (for messages and tools, not for every frame).
  std::string path() const;

  /// Makes a T from `args` and attaches it; on an active object its Awake and OnEnable run
  /// inside the call (so fields set after the call are not seen by them), on an inactive
  /// one at its first activation. The object owns the component.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  /// The first component that is a T (or derives from it), in attach order, disabled ones
  /// included and destroyed ones passed over; null when there is none.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !Gone(*c)) return t;
    return nullptr;
  }
  /// Every component that is a T, in attach order, destroyed ones passed over.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !Gone(*c)) out.push_back(t);
    return out;
  }
  /// The first T on this object, then below it depth first; inactive objects (this one
  /// too) are passed over unless `includeInactive`. Null when there is none.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// The first live component of this registered type name ("UI::Button"), or null.
  Component* GetComponent(std::string_view typeName) const;
  /// Every attached component in attach order, including ones destroyed on their own
  /// (they stay until the scene unloads).
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// The engine that runs it.
  Engine& engine() const { return *engine_; }
  /// The scene that holds it: the active scene, or the persistent one after
  /// DontDestroyOnLoad.
  Scene* scene() const { return scene_; }
  /// True once Engine::Destroy reached it (or its scene is unloading).
  bool isDestroyed() const { return destroyed_; }
  /// The template this object was cloned from, or null.
  const Template* sourceTemplate() const { return sourceTemplate_; }

  /// Adds a component made elsewhere (must not be null), as AddComponent does; a component
  /// that should not run yet (scene data still binding its fields) stays dormant until the
  /// engine wakes the object.
  void Attach(std::unique_ptr<Component> component);

private:
  friend class Engine;
  friend struct scenedata::Access;
  friend class Scene;
  friend class ObjectPool;
  friend class Component;

  void PropagateActive(bool parentActive);
  void SetSceneRecursive(Scene* scene);
  // A component destroyed on its own stays in the list until its scene goes;
  // the lookups pass over it.
  static bool Gone(const Component& c);

  Engine* engine_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once the engine has woken the object and its parents are active
  bool dormant_ = true;             // built but not yet handed to the engine (loading, cloning)
  bool destroyed_ = false;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  const Template* sourceTemplate_ = nullptr;
  bool pooled_ = false;   // handed out by the pool
  bool parked_ = false;   // recycled into the pool
};

}  // namespace gloam
