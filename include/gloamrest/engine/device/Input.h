#pragma once

#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Math.h>

namespace gloam {

/// Where a touch is in its life, as the frame sees it: Began on the frame it began, Moved
/// or Stationary while it lasts, Ended on the frame it ended (gone the frame after).
enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen.
struct Touch {
  /// The finger, as the host named it.
  int fingerId = 0;
  Vector2 position{};  ///< pixels, (0, 0) at the bottom left
  /// Where it is in its life this frame.
  TouchPhase phase = TouchPhase::Began;
};

/// The input of a frame. The host (a device layer, a test, the autoplayer)
/// injects events between frames; they become visible together at the start of
/// the next frame and stay visible for that frame only. Input is not game time:
/// it works the same at a time scale of 0. Positions are screen pixels, (0, 0) at the
/// bottom left; a host aims at an object with Camera::WorldToScreenPoint.
class InputState {
public:
  // --- host side ---
  /// A mouse button (0 primary, 1 secondary, 2 middle; others are ignored) went down or up
  /// at a point. A press and a release in one frame are both seen that frame.
  void PressMouse(float x, float y, int button = 0);
  /// As PressMouse, for the release.
  void ReleaseMouse(float x, float y, int button = 0);
  /// The mouse moved to a point with no button change.
  void MoveMouse(float x, float y);
  /// A finger touched down; begin a finger again only after its end (a second begin adds a
  /// second touch of that id).
  void BeginTouch(int fingerId, float x, float y);
  /// A touching finger moved or lifted; a finger that is not touching: ignored.
  void MoveTouch(int fingerId, float x, float y);
  /// As MoveTouch, lifting the finger (its touch reads Ended for one frame).
  void EndTouch(int fingerId, float x, float y);
  /// The device's attitude and its rotation rate (radians per second), seen from the next
  /// frame on and kept until set again.
  void SetGyroAttitude(Quaternion attitude) { pendingAttitude_ = attitude; }
  /// As SetGyroAttitude, for the rate.
  void SetGyroRotationRate(Vector3 rate) { pendingRate_ = rate; }

  /// Applies what was injected since the last frame (the engine calls it at the start of
  /// each Step; a host never does).
  void BeginFrame();

  // --- game side ---
  /// The button went down, went up, or is held, in this frame; false for a button other
  /// than 0, 1 or 2.
  bool GetMouseButtonDown(int button) const { return Valid(button) && down_[button]; }
  /// As GetMouseButtonDown, for the release.
  bool GetMouseButtonUp(int button) const { return Valid(button) && up_[button]; }
  /// As GetMouseButtonDown, while held.
  bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
  /// Where the last press, release or move put the mouse (z is 0).
  Vector3 mousePosition() const { return {mouse_.x, mouse_.y, 0}; }
  /// The fingers of this frame, in the order they touched down.
  const std::vector<Touch>& touches() const { return touches_; }

  /// Whether the game reads the gyroscope (it sets this); a host may feed it only then.
  bool gyroEnabled = false;
  /// The attitude and rotation rate the host last set (identity and zero at first).
  Quaternion gyroAttitude() const { return attitude_; }
  /// The rotation rate, radians per second.
  Vector3 gyroRotationRateUnbiased() const { return rate_; }

  /// One injected event: a mouse button (id) or a finger (id) at a position.
  struct Event {
    /// What happened (one per host call).
    enum class Kind : std::uint8_t { Press, Release, Move, TouchBegin, TouchMove, TouchEnd };
    Kind kind;  ///< what happened
    /// The mouse button, or the finger.
    int id;
    /// Where, in pixels.
    Vector2 position;
  };
  /// What was injected since the last frame, in order (a recorder reads it
  /// before the frame takes it up).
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

/// Static face of the current engine's input, as game code reads it (see InputState).
/// Every call throws std::logic_error when no engine is current on this thread.
class Input {
public:
  /// The button went down, went up, or is held, in this frame (0 primary, 1, 2).
  static bool GetMouseButtonDown(int button);
  /// As GetMouseButtonDown, for the release.
  static bool GetMouseButtonUp(int button);
  /// As GetMouseButtonDown, while held.
  static bool GetMouseButton(int button);
  /// In pixels, (0, 0) at the bottom left.
  static Vector3 mousePosition();
  /// Fingers on the screen this frame.
  static int touchCount();
  /// The touch at `index`; throws std::out_of_range unless 0 <= index < touchCount().
  static const Touch& GetTouch(int index);
  /// The fingers of this frame, in the order they touched down.
  static const std::vector<Touch>& touches();

  /// The device's gyroscope, as the host feeds it.
  class Gyroscope {
  public:
    /// Whether the game reads the gyroscope (InputState::gyroEnabled).
    static bool enabled();
    /// Turns reading it on or off.
    static void setEnabled(bool enabled);
    /// The attitude the host last set.
    static Quaternion attitude();
    /// The rotation rate the host last set, radians per second.
    static Vector3 rotationRateUnbiased();
  };
};

}  // namespace gloam
