#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloam {
class SceneObject;
}

namespace gloam::ui {

/// What a pointer handler is told of a press or a release.
struct PointerEventData {
  /// Where the pointer is, in pixels of the current screen, (0, 0) at the bottom left.
  Vector2 position{};
  /// The object that received the press (the release goes back to it).
  SceneObject* pointerPress = nullptr;
  /// The widget under the pointer now (at a release: where the finger left), or null.
  SceneObject* objectUnderPointer = nullptr;
};

/// A component that takes pointer presses and releases on its widget (or on a
/// widget below it in the hierarchy): derive from both. The event system
/// calls every active, enabled handler on the object; an exception that
/// escapes one is logged with the object's path and the others still run.
class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  /// A pointer went down on the widget.
  virtual void OnPointerDown(const PointerEventData& /*event*/) {}
  /// The pointer that went down on the widget came up, wherever it is now.
  virtual void OnPointerUp(const PointerEventData& /*event*/) {}
};

}  // namespace gloam::ui
