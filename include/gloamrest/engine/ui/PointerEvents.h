#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloam {
class SceneObject;
}

namespace gloam::ui {

struct PointerEventData {
  Vector2 position{};
  // The object that received the press (the release goes back to it).
  SceneObject* pointerPress = nullptr;
  // The widget under the pointer now (at a release: where the finger left), or null.
  SceneObject* objectUnderPointer = nullptr;
};

// A component that takes pointer presses and releases on its widget (or on a
// widget below it in the hierarchy).
class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData& /*event*/) {}
  virtual void OnPointerUp(const PointerEventData& /*event*/) {}
};

}  // namespace gloam::ui
