#pragma once

#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{};  // pixels, (0, 0) at the bottom left
  TouchPhase phase = TouchPhase::Began;
};

// The input of a frame. The host (a device layer, a test, the autoplayer)
// injects events between frames; they become visible together at the start of
// the next frame and stay visible for that frame only. Input is not game time:
// it works the same at a time scale of 0.
class InputState {
public:
  // --- host side ---
  void PressMouse(float x, float y, int button = 0);
  void ReleaseMouse(float x, float y, int button = 0);
  void MoveMouse(float x, float y);
  void BeginTouch(int fingerId, float x, float y);
  void MoveTouch(int fingerId, float x, float y);
  void EndTouch(int fingerId, float x, float y);
  void SetGyroAttitude(Quaternion attitude) { pendingAttitude_ = attitude; }
  void SetGyroRotationRate(Vector3 rate) { pendingRate_ = rate; }

  // Applies what was injected since the last frame (the engine calls it).
  void BeginFrame();

  // --- game side ---
  bool GetMouseButtonDown(int button) const { return Valid(button) && down_[button]; }
  bool GetMouseButtonUp(int button) const { return Valid(button) && up_[button]; }
  bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
  Vector3 mousePosition() const { return {mouse_.x, mouse_.y, 0}; }
  const std::vector<Touch>& touches() const { return touches_; }

  bool gyroEnabled = false;
  Quaternion gyroAttitude() const { return attitude_; }
  Vector3 gyroRotationRateUnbiased() const { return rate_; }

  // One injected event: a mouse button (id) or a finger (id) at a position.
  struct Event {
    enum class Kind : std::uint8_t { Press, Release, Move, TouchBegin, TouchMove, TouchEnd } kind;
    int id;
    Vector2 position;
  };
  // What was injected since the last frame, in order (a recorder reads it
  // before the frame takes it up).
  const std::vector<Event>& pending() const { return pending_; }

private:
  static bool Valid(int button) { return button >= 0 && button < 3; }

  std::vector<Event> pending_;
  bool down_[3] = {};
  bool up_[3] = {};
  bool held_[3] = {};
  Vector2 mouse_{};
  std::vector<Touch> touches_;
  Quaternion attitude_{};
  Quaternion pendingAttitude_{};
  Vector3 rate_{};
  Vector3 pendingRate_{};
};

// Static face of the current engine's input, as game code reads it.
class Input {
public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  static Vector3 mousePosition();
  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();

  class Gyroscope {
  public:
    static bool enabled();
    static void setEnabled(bool enabled);
    static Quaternion attitude();
    static Vector3 rotationRateUnbiased();
  };
};

}  // namespace gloam
