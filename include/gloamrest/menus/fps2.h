#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {
class Text;
}

namespace GUIScripts {

/// Shows a smoothed frame time and the frame rate it gives, for example "16.7 ms (60 fps)" (on
/// "Canvas/FpsFrameTime" in the menu). The smoothing starts from 0, so the first frames read low; a
/// paused game reads "(∞ fps)".
class fps2 : public gloam::Component {
private:
  float frameTime = 0.0f;

public:
  /// The label (scene data; required).
  gloam::ui::Text* zguiText = nullptr;

  /// The smoothed frame time, in seconds of game time.
  float FrameTime() const { return frameTime; }

  /// Scene data: zguiText; a load fails (SceneLoadError) without it.
  static void Reflect(gloam::TypeBuilder<fps2>& t);

protected:
  void Update() override;
};

}  // namespace GUIScripts
