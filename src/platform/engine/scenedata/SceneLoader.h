#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/scenedata/SceneSource.h"

namespace gloam {

class Engine;
class Scene;

// Scene data files: JSON with "include", "assets", "templates" and "objects".
//
//   { "assets":    { "textures": ["zombieRed"], "animations": [{"name": "Hit", "length": 1.0}] },
//     "templates": [ { "name": "Zombie", "tag": "Zombie", "components": [...], "children": [...] } ],
//     "objects":   [ { "name": "Event Mgr", "position": [0, 0, 0], "rotation": [0, 90, 0],
//                      "components": [ { "type": "other::EventManager",
//                                        "fields": { "AgainButton": "Canvas/AgainButton" } } ] } ] }
//
// Everything is checked before anything runs: a load either builds the whole
// scene or throws SceneLoadError naming the file, object path and field.
namespace scenedata {

// `includes` reads the files named under "include" (shared templates and
// objects, merged before the including file's own); null: no includes.
std::unique_ptr<Scene> BuildScene(Engine& engine, const std::string& displayName, std::string_view text,
                                  std::string sceneName, int buildIndex, const SceneSource* includes);

}  // namespace scenedata
}  // namespace gloam
