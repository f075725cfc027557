#include <gloamrest/menus/fps.h>

#include <fmt/format.h>

#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

void fps::Start() {
  if (!zguiText) {
    gloam::Log::Warning("fps needs a text label (zguiText) to show the frame rate; it is switched off");
    SetEnabled(false);
    return;
  }
  timeleft = updateInterval;
}

void fps::Update() {
  // The interval and each frame's length are measured in real time: with game
  // time a paused game would divide 0 by 0 and never end its interval.
  const float dt = gloam::Time::unscaledDeltaTime();
  if (dt <= 0) return;
  timeleft -= dt;
  accum += gloam::Time::timeScale() / dt;
  ++frames;
  if (timeleft <= 0) {
    zguiText->text = fmt::format("{:.2f} FPS", accum / static_cast<float>(frames));
    timeleft = updateInterval;
    accum = 0.0f;
    frames = 0;
  }
}

void fps::Reflect(gloam::TypeBuilder<fps>& t) {
  t.Field("zguiText", &fps::zguiText).Field("updateInterval", &fps::updateInterval);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::fps, "GUIScripts::fps");
