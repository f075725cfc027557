#pragma once

#include <vector>

#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/ui/PointerEvents.h>

namespace gloam {
class Engine;
class Scene;
}

namespace gloam::ui {

/// Turns the frame's primary mouse button and touches into pointer events on
/// widgets, at the start of each Step: a press goes to the handlers of the
/// topmost widget under it (the nearest object up from it with an active,
/// enabled PointerHandler), the release to the same handlers, with the widget
/// under the pointer at release. One engine has one, Engine::eventSystem().
/// Points are pixels of the current screen, (0, 0) at the bottom left, as
/// input takes them. Only widgets of the active scene are seen.
class EventSystem {
public:
  /// Made by the engine for itself.
  explicit EventSystem(Engine& engine) : engine_(engine) {}

  /// The topmost widget under a screen point: the object whose active,
  /// enabled ui::Rect contains it (ui::Rect::screenArea()), last in scene
  /// order wins, as a canvas draws them. Null when none.
  SceneObject* WidgetAt(Vector2 point) const;
  /// The widget that took the press of a pointer still held down (-1: the
  /// mouse, else a finger id), or null; a host draws it pressed. A scene
  /// load forgets every press.
  SceneObject* PressedWidget(int pointerId = -1) const;

private:
  // The engine feeds each frame's input and forgets the presses when a scene goes.
  friend class gloam::Engine;
  void Process(const InputState& input);
  void Forget() { presses_.clear(); }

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
