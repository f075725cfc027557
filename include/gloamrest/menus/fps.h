#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {
class Text;
}

namespace GUIScripts {

/// Shows the average frame rate over intervals of `updateInterval` seconds of real time, for
/// example "59.87 FPS" (on "Canvas/Fps" in the menu). Each frame counts as fast as the game time
/// runs, so a paused game counts 0 FPS. Without a label it logs a warning at start and switches
/// itself off.
class fps : public gloam::Component {
public:
  /// The label (scene data).
  gloam::ui::Text* zguiText = nullptr;
  /// Seconds of real time per shown average.
  float updateInterval = 0.5f;

private:
  float accum = 0.0f;
  std::int32_t frames = 0;
  float timeleft = 0.0f;

public:
  /// Scene data: zguiText and updateInterval.
  static void Reflect(gloam::TypeBuilder<fps>& t);

protected:
  void Start() override;
  void Update() override;
};

}  // namespace GUIScripts
