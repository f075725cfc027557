#include "menus/fps2.h"

#include <fmt/format.h>

#include "platform/engine/Time.h"
#include "platform/engine/scenedata/Registration.h"
#include "platform/engine/ui/Text.h"

namespace GUIScripts {
namespace {

constexpr float kSmoothing = 0.1f;

}  // namespace

void fps2::Update() {
  const float dt = gloam::Time::deltaTime();
  frameTime += (dt - frameTime) * kSmoothing;
  // A paused game drives the smoothed time to 0: the rate reads as endless
  // instead of dividing by zero.
  const std::string rate = frameTime > 0 ? fmt::format("{:.0f}", 1.0f / frameTime) : std::string("∞");
  zguiText->text = fmt::format("{:.1f} ms ({} fps)", frameTime * 1000.0f, rate);
}

void fps2::Reflect(gloam::TypeBuilder<fps2>& t) {
  t.Field("zguiText", &fps2::zguiText);
  t.Check([](const fps2& f) -> std::string { return f.zguiText ? "" : "zguiText: needs the label to show the frame time"; });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::fps2, "GUIScripts::fps2");
