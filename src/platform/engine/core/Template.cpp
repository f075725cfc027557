/*
 * Builds a template from a function that fills in a newly created dormant object.
 */
#include <gloamrest/engine/core/Template.h>

#include <memory>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {

std::unique_ptr<Template> Template::FromFunction(std::string name, std::function<void(SceneObject& root)> setUp) {
  // Copied because name itself is moved into the template, while each instantiation needs it
  // again.
  std::string objectName = name;
  return std::make_unique<Template>(
      std::move(name), [objectName, setUp = std::move(setUp)](Engine& engine, SceneObject* parent) -> SceneObject& {
        SceneObject& root = engine.CreateDormant(objectName, parent);
        setUp(root);
        return root;
      });
}

}  // namespace gloam
