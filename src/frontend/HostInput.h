#pragma once

#include <functional>

#include <gloamrest/engine/core/Math.h>
#include "CanvasDrawer.h"
#include "FrameLayout.h"

namespace gloam {
class Engine;
namespace ui {
class Slider;
}
}  // namespace gloam

namespace gloamrest::frontend {

// The keys a host hands over, in its own names (SDL's, the browser's) mapped to these.
enum class HostKey { Backspace, Return };

// The arrow keys held down now (the gyroscope's stand-in reads them each step).
struct HeldArrows {
  bool left = false, right = false, up = false, down = false;
};

// Turns a host's pointer and keys (the window's mouse, the page's finger)
// into the engine's input, the same calls a device layer or the autoplayer
// makes: the pointer's press, drag and release become the game's mouse input (widget clicks follow from it through the
// engine's pointer events). The widgets a phone's own UI would drive (a
// slider's drag, a drop-down's list, typing into a field) are driven here
// through their public calls. In a window the arrow keys and the wheel stand
// in for a phone's gyroscope while the engine has it enabled.
class HostInput {
public:
  explicit HostInput(gloam::Engine& engine) : engine_(engine) {}

  // Host points (window or CSS pixels), top left origin, as the pointer gives them.
  void Press(int x, int y);
  void Move(int x, int y);
  void Release(int x, int y);
  void Wheel(float steps);
  void Text(const char* utf8);
  // Backspace, Return; false for keys this class does not take.
  bool Key(HostKey key);
  // The game's back: closes an open list, else the first open panel, pauses a
  // match or resumes it; false when there is nothing to go back from (the menu).
  bool Back();

  // Before each Step: a release that came in the same frame as its press
  // waits one frame (a swipe needs both ends seen), and the gyroscope's
  // stand-in reads the arrow keys.
  void BeforeStep(float dt);
  void AfterStep();

  // Screen pixels per host point (HiDPI windows and the page's pixel ratio differ).
  void SetPixelScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  const HostWidgets& widgets() const { return widgets_; }
  // Where the last frame drew the widgets: a press on one goes to it, mapped
  // from the fitted canvas to the engine's screen; a press elsewhere goes to
  // the world as it stands.
  void SetLayout(const FrameLayout* layout) { layout_ = layout; }
  // The widget clicked (pressed and released on it) since the last call,
  // whose release reaches the game in the coming Step; null when none.
  const gloam::SceneObject* TakeClick() {
    const gloam::SceneObject* c = click_;
    click_ = nullptr;
    return c;
  }
  void SetCaret(bool on) { widgets_.caretOn = on; }
  void SetArrows(HeldArrows held) { arrows_ = held; }
  // Whether the arrows and the wheel stand in for the gyroscope (a window);
  // off where the device has its own (a phone's page).
  void SetGyroStandIn(bool on) { gyroStandIn_ = on; }
  // Told when typing into a field begins (true) and ends, so that the host
  // can open its text entry (SDL's text input, a phone's keyboard).
  void SetTextEntry(std::function<void(bool)> entry) { textEntry_ = std::move(entry); }
  // The engine's screen point (y up) of a host point, as the world takes it.
  gloam::Vector2 ScreenPoint(int x, int y) const { return ToScreen(x, y); }

private:
  gloam::Vector2 ToScreen(int x, int y) const;
  // The engine's point for a window pixel: through the pressed widget's
  // anchor while a press that began on a widget lasts.
  gloam::Vector2 ToEngine(int x, int y) const;
  void DragSlider(gloam::Vector2 p);
  void EndEdit();

  gloam::Engine& engine_;
  const FrameLayout* layout_ = nullptr;
  const gloam::SceneObject* pressedWidget_ = nullptr;  // the widget a press began on
  Anchor pressAnchor_{};
  const gloam::SceneObject* click_ = nullptr;
  const gloam::SceneObject* releaseClick_ = nullptr;  // the click a waiting release makes
  const void* scene_ = nullptr;  // held widget pointers are good within one scene only
  HostWidgets widgets_;
  gloam::ui::Slider* dragging_ = nullptr;
  float scaleX_ = 1;
  float scaleY_ = 1;
  bool pressedThisFrame_ = false;
  bool releaseWaiting_ = false;
  gloam::Vector2 releaseAt_{};
  float yaw_ = 0;
  float pitch_ = 0;
  float wheel_ = 0;
  HeldArrows arrows_;
  bool gyroStandIn_ = true;
  std::function<void(bool)> textEntry_;
};

}  // namespace gloamrest::frontend
