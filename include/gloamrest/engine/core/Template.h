#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class SceneObject;
class Engine;

// A stored scene object that is cloned at run time (by the object pool or
// Engine::Instantiate). Scene data defines most templates; code may define one
// from a builder function.
class Template {
public:
  // Builds a fresh, dormant clone under `parent` (null: a root of the active scene).
  using Builder = std::function<SceneObject&(Engine& engine, SceneObject* parent)>;

  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  // A template whose clone is an object named `name` that `setUp` fills in.
  static std::unique_ptr<Template> FromFunction(std::string name,
                                                std::function<void(SceneObject& root)> setUp);

  const std::string& name() const { return name_; }
  SceneObject& Build(Engine& engine, SceneObject* parent) const { return builder_(engine, parent); }

private:
  std::string name_;
  Builder builder_;
};

}  // namespace gloam
