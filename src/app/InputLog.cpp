/*
 * Keeps the pending input events of each frame under its frame number and injects them again in
 * the same order.
 */
#include "app/InputLog.h"

namespace gloamrest::app {

// A second call for the same frame replaces its events, but an empty pending list leaves the map
// as it was.
void InputLog::Take(std::uint64_t frame, const gloam::InputState& input) {
  if (!input.pending().empty()) frames_[frame] = input.pending();
}

void InputLog::Give(std::uint64_t frame, gloam::InputState& input) const {
  const auto it = frames_.find(frame);
  // No entry means the frame had no input.
  if (it == frames_.end()) return;
  using Kind = Event::Kind;
  for (const Event& e : it->second) {
    const float x = e.position.x, y = e.position.y;
    switch (e.kind) {
      case Kind::Press: input.PressMouse(x, y, e.id); break;
      case Kind::Release: input.ReleaseMouse(x, y, e.id); break;
      case Kind::Move: input.MoveMouse(x, y); break;
      case Kind::TouchBegin: input.BeginTouch(e.id, x, y); break;
      case Kind::TouchMove: input.MoveTouch(e.id, x, y); break;
      case Kind::TouchEnd: input.EndTouch(e.id, x, y); break;
    }
  }
}

}  // namespace gloamrest::app
