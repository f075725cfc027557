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

/// A loaded scene: its root objects, its templates and its named assets. It owns all of
/// them, destroyed objects too, and frees them when it unloads: every pointer into a scene
/// dangles once another scene has taken over (see SceneObject for what to keep).
class Scene {
public:
  /// For the engine and the loader; a host gets scenes from Engine::LoadScene.
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();

  /// Its name in the build ("menu", "game"); "DontDestroyOnLoad" for the persistent objects.
  const std::string& name() const { return name_; }
  /// Its index in build.json; -1 for a scene loaded from text, the empty scene an engine
  /// starts with, and the persistent objects.
  int buildIndex() const { return buildIndex_; }

  /// Its root objects in creation order; roots destroyed in this frame are still listed
  /// (isDestroyed) until the frame's end.
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  /// A root by name, or an object by path from the roots ("Canvas/AgainButton"); null when
  /// there is none. Destroyed objects are passed over.
  SceneObject* FindPath(std::string_view path) const;
  /// The first object of this name anywhere in the scene, depth first, inactive ones too;
  /// null when there is none. Destroyed objects are passed over.
  SceneObject* FindByName(std::string_view name) const;

  /// The scene's named textures, sprites, audio and animation clips.
  Assets& assets() { return assets_; }
  /// The template of this name (scene data's "templates"), or null.
  const Template* FindTemplate(std::string_view name) const;
  /// Adds a template the scene then owns; one of the same name is replaced and freed, so
  /// pointers to it dangle.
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
