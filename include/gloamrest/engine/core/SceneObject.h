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

// An entity of a scene: a name, a tag, an active flag, a transform, children
// and attached components. The engine owns every scene object; a destroyed one
// stays readable (IsDestroyed) until its scene unloads, so stale pointers never
// dangle.
class SceneObject {
public:
  SceneObject(Engine& engine, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  SceneObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* GetChild(std::size_t index) const { return children_[index].get(); }
  // The direct child with this name, or null.
  SceneObject* FindChild(std::string_view name) const;
  // A descendant by relative path ("Panel/Button"), or null.
  SceneObject* FindPath(std::string_view path) const;
  // Moves the object under `parent` (null: to the scene's roots).
  void SetParent(SceneObject* parent, bool worldPositionStays = true);

  // "Canvas/AgainButton" for the object AgainButton under the root Canvas.
  std::string path() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !Gone(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !Gone(*c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // By registered type name.
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Engine& engine() const { return *engine_; }
  Scene* scene() const { return scene_; }
  bool isDestroyed() const { return destroyed_; }
  // The template this object was cloned from, or null.
  const Template* sourceTemplate() const { return sourceTemplate_; }

  // Adds a component; a component that should not run yet (scene data still
  // binding its fields) stays dormant until the engine wakes the object.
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
