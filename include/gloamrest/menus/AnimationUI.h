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

/// Plays a panel's open and close clips and switches the panel off once its closing clip has
/// finished (checked every 0.1 seconds of game time). One routine at a time: opening a panel while
/// it closes keeps it shown. On "Canvas/Settings" in the menu.
class AnimationUI : public gloam::Component {
public:
  /// The panel's clip player (scene data; required).
  gloam::ClipPlayer* anim = nullptr;
  /// The panel switched off after closing (scene data; required).
  gloam::SceneObject* objToDisable = nullptr;
  /// The name of the closing clip (scene data; required).
  std::string animationClose;

  /// Ends the pending switch-off and plays clip `name` (bindable with a text argument); the closing
  /// clip then switches the panel off when it ends.
  void ChangeAnimation(std::string name);

  /// Scene data: the fields above and ChangeAnimation; a load fails (SceneLoadError) without any of
  /// them.
  static void Reflect(gloam::TypeBuilder<AnimationUI>& t);

private:
  gloam::Routine DisableAfterClose();
};

}  // namespace GUIScripts
