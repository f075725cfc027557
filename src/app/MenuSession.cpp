/*
 * Drives an engine through its menu scene: construction loads the scene and runs a frame, Press
 * taps a button and runs another, and TextOf and IsShown read the state that results.
 */
#include "app/MenuSession.h"

#include <gloamrest/engine/ui/Text.h>
#include "app/Command.h"

namespace gloamrest::app {

MenuSession::MenuSession(const AppContext& context) : MenuSession(context.MakeEngineOptions()) {}

MenuSession::MenuSession(gloam::EngineOptions options)
    : engine_(std::make_unique<gloam::Engine>(std::move(options))) {
  engine_->LoadScene("menu");
  Settle();
}

void MenuSession::Press(std::string_view path) {
  if (!engine_->Press(path))
    throw CommandError("the menu has no live button at '" + std::string(path) +
                       "'; check the scene data with --scenes, or run without it for the built-in menu");
  Settle();
}

// The first step is unconditional, so 0 seconds still runs a frame; a positive time runs on top of
// it.
void MenuSession::Settle(float seconds) {
  engine_->Step(engine_->frameInterval());
  if (seconds > 0) engine_->RunFor(seconds);
}

std::string MenuSession::TextOf(std::string_view path) const {
  const gloam::SceneObject* object = engine_->Find(path);
  const auto* label = object ? object->GetComponent<gloam::ui::Text>() : nullptr;
  // An object without a Text component fails just like a missing object.
  if (!label) throw CommandError("the menu has no label at '" + std::string(path) + "'");
  return label->text;
}

bool MenuSession::IsShown(std::string_view path) const {
  const gloam::SceneObject* object = engine_->Find(path);
  return object && object->activeInHierarchy();
}

}  // namespace gloamrest::app
