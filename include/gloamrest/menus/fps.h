#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {
class Text;
}

namespace GUIScripts {

// Shows the average frame rate over intervals of `updateInterval` seconds,
// for example "59.87 FPS". Each frame counts as fast as the game time runs,
// so a paused game counts 0 FPS.
class fps : public gloam::Component {
public:
  gloam::ui::Text* zguiText = nullptr;
  float updateInterval = 0.5f;

private:
  float accum = 0.0f;
  std::int32_t frames = 0;
  float timeleft = 0.0f;

public:
  static void Reflect(gloam::TypeBuilder<fps>& t);

protected:
  void Start() override;
  void Update() override;
};

}  // namespace GUIScripts
