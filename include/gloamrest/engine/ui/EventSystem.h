#pragma once

#include <vector>

#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/ui/PointerEvents.h>

namespace gloam {
class Engine;
class Scene;
}

namespace gloam::ui {

// Turns the frame's primary mouse button and touches into pointer events on
// widgets: a press goes to the handlers of the topmost widget under it (and
// its parents), the release to the same handlers, with the widget under the
// pointer at release.
class EventSystem {
public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}

  void Process(const InputState& input);
  // The topmost live widget under a screen point, or null.
  SceneObject* WidgetAt(Vector2 point) const;
  /// The widget that took the press of a pointer still held down (-1: the
  /// mouse, else a finger id), or null; a host draws it pressed.
  SceneObject* PressedWidget(int pointerId = -1) const;
  void Forget() { presses_.clear(); }

private:
  struct Press {
    int pointerId;  // -1 for the mouse, else the finger
    SceneObject* target;
  };
  void Down(int pointerId, Vector2 position);
  void Up(int pointerId, Vector2 position);

  Engine& engine_;
  std::vector<Press> presses_;
};

}  // namespace gloam::ui
