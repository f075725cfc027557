/*
 * Collects mouse and touch events as they arrive and applies them together in BeginFrame, so that
 * what a frame reads changes at one point only. Events are applied in arrival order, then the
 * queue is emptied. The static Input functions forward to the input state of the current engine.
 */
#include <gloamrest/engine/device/Input.h>

#include <algorithm>

#include <gloamrest/engine/core/Engine.h>

namespace gloam {

void InputState::PressMouse(float x, float y, int button) { pending_.push_back({Event::Kind::Press, button, {x, y}}); }
void InputState::ReleaseMouse(float x, float y, int button) {
  pending_.push_back({Event::Kind::Release, button, {x, y}});
}
void InputState::MoveMouse(float x, float y) { pending_.push_back({Event::Kind::Move, 0, {x, y}}); }
void InputState::BeginTouch(int fingerId, float x, float y) {
  pending_.push_back({Event::Kind::TouchBegin, fingerId, {x, y}});
}
void InputState::MoveTouch(int fingerId, float x, float y) {
  pending_.push_back({Event::Kind::TouchMove, fingerId, {x, y}});
}
void InputState::EndTouch(int fingerId, float x, float y) {
  pending_.push_back({Event::Kind::TouchEnd, fingerId, {x, y}});
}

void InputState::BeginFrame() {
  // Down and up marks last one frame; held_ is left alone, as it lasts until the release.
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  // Touches that ended last frame are gone; the rest stand still unless moved.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  // Runs before the events, so a touch without a new event this frame reads as stationary.
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  for (const Event& e : pending_) {
    switch (e.kind) {
      case Event::Kind::Press:
        // A button that is not valid is dropped whole: it does not move the pointer either.
        if (!Valid(e.id)) break;
        mouse_ = e.position;
        down_[e.id] = true;
        // A press and release queued for the same frame leave both down_ and up_ set, with held_
        // false.
        held_[e.id] = true;
        break;
      case Event::Kind::Release:
        if (!Valid(e.id)) break;
        mouse_ = e.position;
        up_[e.id] = true;
        held_[e.id] = false;
        break;
      case Event::Kind::Move:
        mouse_ = e.position;
        break;
      case Event::Kind::TouchBegin:
        touches_.push_back(Touch{e.id, e.position, TouchPhase::Began});
        break;
      case Event::Kind::TouchMove:
      case Event::Kind::TouchEnd: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) {
          // A finger id may be used again within a frame: after end and begin, the ended touch is
          // still listed, and later moves must reach the new one.
          return t.fingerId == e.id && t.phase != TouchPhase::Ended;
        });
        // A move or end for a finger without a running touch is ignored.
        if (it == touches_.end()) break;
        it->position = e.position;
        if (e.kind == Event::Kind::TouchEnd)
          it->phase = TouchPhase::Ended;
        else if (it->phase != TouchPhase::Began)
          it->phase = TouchPhase::Moved;
        break;
      }
    }
  }
  pending_.clear();
  // The pending gyro values are copied, not cleared, so the last ones hold until new ones come.
  attitude_ = pendingAttitude_;
  rate_ = pendingRate_;
}

bool Input::GetMouseButtonDown(int button) { return Engine::Current().input().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return Engine::Current().input().GetMouseButtonUp(button); }
bool Input::GetMouseButton(int button) { return Engine::Current().input().GetMouseButton(button); }
Vector3 Input::mousePosition() { return Engine::Current().input().mousePosition(); }
int Input::touchCount() { return static_cast<int>(Engine::Current().input().touches().size()); }
const Touch& Input::GetTouch(int index) {
  // The checked access throws std::out_of_range for a bad index; a negative one turns into a huge
  // unsigned value and throws too.
  return Engine::Current().input().touches().at(static_cast<std::size_t>(index));
}
const std::vector<Touch>& Input::touches() { return Engine::Current().input().touches(); }

bool Input::Gyroscope::enabled() { return Engine::Current().input().gyroEnabled; }
// Takes effect at once, without waiting for BeginFrame.
void Input::Gyroscope::setEnabled(bool enabled) { Engine::Current().input().gyroEnabled = enabled; }
Quaternion Input::Gyroscope::attitude() { return Engine::Current().input().gyroAttitude(); }
Vector3 Input::Gyroscope::rotationRateUnbiased() { return Engine::Current().input().gyroRotationRateUnbiased(); }

}  // namespace gloam
