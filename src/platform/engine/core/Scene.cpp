/*
 * Finds scene objects by path or by name, starting from the scene's roots, and keeps templates by
 * name. Each object search walks the tree afresh, and every lookup returns null when nothing
 * matches.
 */
#include <gloamrest/engine/core/Scene.h>

#include <gloamrest/engine/core/SceneObject.h>

namespace gloam {

Scene::~Scene() = default;

SceneObject* Scene::FindPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->isDestroyed() || root->name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    // Roots may share a name: when the rest of the path fails under one, the loop goes on to the
    // next.
    if (SceneObject* found = root->FindPath(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

namespace {
SceneObject* FindIn(SceneObject& object, std::string_view name) {
  // A destroyed object hides its whole subtree from the search.
  if (object.isDestroyed()) return nullptr;
  if (object.name() == name) return &object;
  for (std::size_t i = 0; i < object.childCount(); ++i)
    if (SceneObject* found = FindIn(*object.GetChild(i), name)) return found;
  return nullptr;
}
}  // namespace

SceneObject* Scene::FindByName(std::string_view name) const {
  for (const auto& root : roots_)
    if (SceneObject* found = FindIn(*root, name)) return found;
  return nullptr;
}

const Template* Scene::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// A template whose name is already taken replaces and destroys the earlier one.
Template& Scene::AddTemplate(std::unique_ptr<Template> t) {
  Template& ref = *t;
  templates_[ref.name()] = std::move(t);
  return ref;
}

}  // namespace gloam
