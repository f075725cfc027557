#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace gloam {
class Engine;
class SceneObject;
}  // namespace gloam

namespace gloamrest::desktop {

// What the window says after a press the game itself answers silently: a
// refused purchase, a backup or a restore, a roulette or wheel that cannot
// check its cooldown without network time. It only reads what the game
// left (the shop's last refusal, the backup's outcome, the log of the
// press), in the sentences the command line prints for the same presses,
// with the window's way out in place of a command.
class PressAnswers {
public:
  // Before the Step that delivers a click on `clicked` (null: no click).
  void Before(gloam::Engine& engine, const gloam::SceneObject* clicked);
  // After that Step: the line to show, if the press has one.
  std::optional<std::string> After(gloam::Engine& engine);
  // Whether the last answer was a coin wheel that cannot turn, so the empty
  // panel should close again.
  bool wheelFailed() const { return wheelFailed_; }

private:
  std::string path_;  // of the widget clicked; empty when none
  std::string stock_;
  std::size_t logFrom_ = 0;
  bool wheelFailed_ = false;
};

}  // namespace gloamrest::desktop
