#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class SceneObject;
class Engine;

/// A stored scene object that is cloned at run time (by the object pool or
/// Engine::Instantiate). Scene data defines most templates; code may define one
/// from a builder function. A template must outlive its clones' spawns: one from a scene
/// lives as long as that scene; one made in code is kept by its maker.
class Template {
public:
  /// Builds a fresh, dormant clone under `parent` (null: a root of the active scene), with
  /// Engine::CreateDormant; the engine wakes it.
  using Builder = std::function<SceneObject&(Engine& engine, SceneObject* parent)>;

  /// A template named `name` (clones are named `<name>(Clone)`) made by `builder`.
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  /// A template whose clone is an object named `name` that `setUp` fills in (tag, children,
  /// components). Components `setUp` adds do not run until the clone wakes, so it may set
  /// their fields first.
  static std::unique_ptr<Template> FromFunction(std::string name,
                                                std::function<void(SceneObject& root)> setUp);

  /// Its name, as scene data and the pool's counts know it.
  const std::string& name() const { return name_; }
  /// Builds a dormant clone (for the engine and the pool: a tree built this way never runs
  /// unless they wake it; use Engine::Instantiate or ObjectPool::Spawn).
  SceneObject& Build(Engine& engine, SceneObject* parent) const { return builder_(engine, parent); }

private:
  std::string name_;
  Builder builder_;
};

}  // namespace gloam
