#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gloamrest/engine/core/Engine.h>
#include "app/AppContext.h"

namespace gloamrest::app {

// The menu scene run headless for one command: loaded and started, then driven
// by pressing its widgets the way a player taps them.
class MenuSession {
public:
  // Builds the engine from the command's options and loads the menu scene.
  explicit MenuSession(const AppContext& context);
  explicit MenuSession(gloam::EngineOptions options);

  gloam::Engine& engine() { return *engine_; }

  // Taps the button at `path` and lets one frame run; throws CommandError when
  // there is no live, interactable button there.
  void Press(std::string_view path);
  // Runs frames at the target frame rate for `seconds` (at least one frame).
  void Settle(float seconds = 0);
  // Runs frames until `done` holds or `seconds` of game time ran; true if it held.
  template <class Done>
  bool RunUntil(Done done, float seconds) {
    const double end = engine_->unscaledTime() + seconds;
    while (!done()) {
      if (engine_->unscaledTime() >= end) return false;
      engine_->Step(engine_->frameInterval());
    }
    return true;
  }

  // The text of the label at `path`; throws CommandError when there is none.
  std::string TextOf(std::string_view path) const;
  // Whether the object at `path` exists and is active in the hierarchy.
  bool IsShown(std::string_view path) const;

private:
  std::unique_ptr<gloam::Engine> engine_;
};

}  // namespace gloamrest::app
