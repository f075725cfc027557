#include <gloamrest/menus/fps2.h>

#include <iterator>

#include <fmt/format.h>

#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {
namespace {

constexpr float kSmoothing = 0.1f;

}  // namespace

void fps2::Update() {
  const float dt = gloam::Time::deltaTime();
  frameTime += (dt - frameTime) * kSmoothing;
  // Written into the label's own text, which keeps its capacity: no
  // allocation per frame. A paused game drives the smoothed time to 0: the
  // rate reads as endless instead of dividing by zero.
  std::string& shown = zguiText->text;
  shown.clear();
  if (frameTime > 0)
    fmt::format_to(std::back_inserter(shown), "{:.1f} ms ({:.0f} fps)", frameTime * 1000.0f, 1.0f / frameTime);
  else
    fmt::format_to(std::back_inserter(shown), "{:.1f} ms (∞ fps)", frameTime * 1000.0f);
}

void fps2::Reflect(gloam::TypeBuilder<fps2>& t) {
  t.Field("zguiText", &fps2::zguiText);
  t.Check([](const fps2& f) -> std::string { return f.zguiText ? "" : "zguiText: needs the label to show the frame time"; });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::fps2, "GUIScripts::fps2");
