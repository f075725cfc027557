#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/media/Assets.h>

namespace gloam {

namespace scenedata {
struct Access;
}

class SceneObject;

// A loaded scene: its root objects, its templates and its named assets.
class Scene {
public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // A root by name, or an object by path from the roots ("Canvas/AgainButton").
  SceneObject* FindPath(std::string_view path) const;
  // The first object of this name anywhere in the scene, depth first.
  SceneObject* FindByName(std::string_view name) const;

  Assets& assets() { return assets_; }
  const Template* FindTemplate(std::string_view name) const;
  Template& AddTemplate(std::unique_ptr<Template> t);

private:
  friend class Engine;
  friend struct scenedata::Access;
  friend class SceneObject;

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;  // destroyed objects, freed with the scene
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  Assets assets_;
};

}  // namespace gloam
