/*
 * Keeps the object tree: an object owns its children and components, while its parent and scene
 * are plain back pointers. Activity flows down from parent to child, and the engine is told when
 * an object's effective state flips. While an object is dormant, SetActive, SetParent and Attach
 * still change its data but leave out the step that would activate it or announce a component.
 */
#include <gloamrest/engine/core/SceneObject.h>
#include "platform/engine/core/EngineAccess.h"

#include <algorithm>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (dormant_ || destroyed_) return;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::PropagateActive(bool parentActive) {
  // An object's own flag is not enough: set to true under an inactive parent, it still gives false
  // here, and the flag takes effect once the parent turns active.
  const bool now = parentActive && activeSelf_ && !destroyed_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (!now) {
      // Deactivation ends the routines of every component, enabled or not.
      for (const auto& c : components_) internal::EngineAccess::StopAllRoutines(*engine_, *c);
    }
    for (const auto& c : components_) internal::EngineAccess::ActivationChanged(*engine_, *c);
  }
  for (const auto& child : children_) child->PropagateActive(activeInHierarchy_);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (const auto& child : children_) child->SetSceneRecursive(scene);
}

// Looks at direct children only; the first live match wins.
SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (!child->destroyed_ && child->name_ == name) return child.get();
  return nullptr;
}

// Takes one name per step and does not go back: with two live children of the same name, only the
// first is followed. An empty path gives the object itself.
SceneObject* SceneObject::FindPath(std::string_view path) const {
  const SceneObject* at = this;
  while (at && !path.empty()) {
    const auto slash = path.find('/');
    at = at->FindChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the move, since the world pose depends on the parent about to be replaced.
  const Vector3 worldPos = transform_.position();
  const Quaternion worldRot = transform_.rotation();

  // Holds the ownership between the two lists; without it, erasing the entry would destroy this
  // object.
  std::unique_ptr<SceneObject> self;
  auto take = [&](std::vector<std::unique_ptr<SceneObject>>& from) {
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& o) { return o.get() == this; });
    if (it != from.end()) {
      self = std::move(*it);
      from.erase(it);
    }
  };
  if (parent_)
    take(parent_->children_);
  else if (scene_)
    take(scene_->roots_);
  if (!self) return;  // not owned anywhere yet: nothing to move

  parent_ = parent;
  // The cached world pose came from the old parent, so it must be marked stale before anything
  // reads it.
  transform_.Changed();
  if (parent) {
    SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  // Position and rotation are restored, scale is not. An object at world x 12 moved under an
  // unturned, unscaled parent at x 10 ends with local x 2.
  if (worldPositionStays) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
  }
  if (!dormant_ && !destroyed_) PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

bool SceneObject::Gone(const Component& c) { return c.destroyed_; }

std::string SceneObject::path() const {
  std::string path = name_;
  for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

// Compares the name registered for the component's own type, so unregistered types are never
// found.
Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (const TypeInfo* info = ComponentRegistry::Global().Find(std::type_index(typeid(*c)));
        info && info->name == typeName)
      return c.get();
  }
  return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  // Taken before the move, which leaves the unique pointer empty.
  Component& c = *component;
  components_.push_back(std::move(component));
  if (!dormant_) internal::EngineAccess::ComponentAttached(*engine_, c);
}

}  // namespace gloam
