#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {
class ClipPlayer;
class SceneObject;
}  // namespace gloam

namespace GUIScripts {

// Plays a panel's open and close clips and switches the panel off once its
// closing clip has finished. One routine at a time: opening a panel while it
// closes keeps it shown.
class AnimationUI : public gloam::Component {
public:
  gloam::ClipPlayer* anim = nullptr;
  gloam::SceneObject* objToDisable = nullptr;
  std::string animationClose;

  void ChangeAnimation(std::string name);

  static void Reflect(gloam::TypeBuilder<AnimationUI>& t);

private:
  gloam::Routine DisableAfterClose();
};

}  // namespace GUIScripts
