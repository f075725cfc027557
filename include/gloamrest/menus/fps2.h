#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {
class Text;
}

namespace GUIScripts {

// Shows a smoothed frame time and the frame rate it gives, for example
// "16.7 ms (60 fps)". The smoothing starts from 0, so the first frames read low.
class fps2 : public gloam::Component {
private:
  float frameTime = 0.0f;

public:
  gloam::ui::Text* zguiText = nullptr;

  float FrameTime() const { return frameTime; }

  static void Reflect(gloam::TypeBuilder<fps2>& t);

protected:
  void Update() override;
};

}  // namespace GUIScripts
