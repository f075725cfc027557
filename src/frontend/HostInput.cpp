/*
 * Feeds the host's pointer, keys and wheel to the engine, and drives sliders, drop-down lists and
 * text fields itself. Press decides what the pointer has hold of, and Move and Release follow that
 * choice until the press ends. BeforeStep must run ahead of the engine's step and AfterStep behind
 * it, because a release held back during the step is handed over there. The widget pointers kept
 * between calls are dropped when the scene changes or their widget is switched off.
 */
#include "HostInput.h"

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Slider.h>

namespace gloamrest::frontend {
namespace {

// What the game's back goes to, first match first: the pause panel's resume,
// the end-of-life screen's exit, the match's pause, then the menu's panels.
constexpr const char* kBackButtons[] = {
    "Canvas/PausePanel/ResumeButton", "Canvas/ExitButton",     "Canvas/PauseButton",
    "Canvas/Settings/Panel/CloseButton", "Canvas/Achievements/Close", "Canvas/Social/Close",
    "Canvas/Energy/Close",            "Canvas/Wheel/CloseButton",
};

constexpr float kGyroRate = 1.2f;     // radians a second while an arrow key is held
constexpr float kWheelStep = 0.08f;   // radians a wheel notch turns

}  // namespace

// With a scale of 2 and a screen 1080 high, host point (10, 20) becomes (21, 1039): 10.5 * 2
// across, and 1080 - 20.5 * 2 up.
gloam::Vector2 HostInput::ToScreen(int x, int y) const {
  const float h = static_cast<float>(engine_.screenHeight());
  // The centre of the window pixel, with the engine's y going up.
  return {(static_cast<float>(x) + 0.5f) * scaleX_, h - (static_cast<float>(y) + 0.5f) * scaleY_};
}

gloam::Vector2 HostInput::ToEngine(int x, int y) const {
  if (!pressedWidget_ || !layout_) return ToScreen(x, y);
  return layout_->fit.ToEngine((static_cast<float>(x) + 0.5f) * scaleX_, (static_cast<float>(y) + 0.5f) * scaleY_,
                               pressAnchor_);
}

// The pointer's place along the slider picks the value, clamped at both ends. On a slider from x
// 100, 200 wide, with values 0 to 10, a pointer at 150 gives 0.25 and so 2.5, or 3 with whole
// numbers. A width of zero gives the minimum.
void HostInput::DragSlider(gloam::Vector2 p) {
  const auto* rect = dragging_->gameObject().GetComponent<gloam::ui::Rect>();
  if (!rect) return;
  const gloam::ui::ScreenArea a = rect->screenArea();
  const float f = a.width > 0 ? std::fmin(1.0f, std::fmax(0.0f, (p.x - a.x) / a.width)) : 0;
  float v = dragging_->minValue + f * (dragging_->maxValue - dragging_->minValue);
  if (dragging_->wholeNumbers) v = std::round(v);
  dragging_->SetValue(v);
}

void HostInput::EndEdit() {
  if (!widgets_.focusedField) return;
  auto* field = const_cast<gloam::ui::InputField*>(widgets_.focusedField);
  // Cleared before the field's own EndEdit runs, so that a call coming back here from it finds no
  // focus and returns.
  widgets_.focusedField = nullptr;
  if (textEntry_) textEntry_(false);
  field->EndEdit();
}

void HostInput::Press(int x, int y) {
  const float wx = (static_cast<float>(x) + 0.5f) * scaleX_;
  const float wy = (static_cast<float>(y) + 0.5f) * scaleY_;
  // An open list takes the click: a row picks its entry, anywhere else closes it.
  if (widgets_.openDropdown) {
    auto* dropdown = const_cast<gloam::ui::Dropdown*>(widgets_.openDropdown);
    widgets_.openDropdown = nullptr;
    widgets_.listScroll = 0;
    if (dropdown->isActiveAndEnabled() && layout_)
      for (const FrameLayout::Row& row : layout_->rows)
        if (row.box.Contains(wx, wy)) {
          engine_.Contain("choosing a drop-down entry", [&] { dropdown->SetValue(row.index); });
          break;
        }
    // This press stops here without reaching the engine's mouse, so nothing lying under the list
    // is pressed along with it.
    return;
  }
  const FrameLayout::Hit* hit = layout_ ? layout_->HitAt(wx, wy) : nullptr;
  pressedWidget_ = hit ? hit->object : nullptr;
  if (hit) pressAnchor_ = hit->anchor;
  // ToEngine reads pressedWidget_ and pressAnchor_, so both have to be set for this press before
  // the point is mapped.
  const gloam::Vector2 p = ToEngine(x, y);
  gloam::SceneObject* widget = engine_.eventSystem().WidgetAt(p);
  // The old field is left before a new one takes the focus; pressing the focused field again keeps
  // its edit going.
  if (widgets_.focusedField && (!widget || widget != &widgets_.focusedField->gameObject())) EndEdit();
  if (widget) {
    if (auto* dropdown = widget->GetComponent<gloam::ui::Dropdown>(); dropdown && dropdown->isActiveAndEnabled())
      widgets_.openDropdown = dropdown;
    if (auto* field = widget->GetComponent<gloam::ui::InputField>(); field && field->isActiveAndEnabled()) {
      widgets_.focusedField = field;
      if (textEntry_) textEntry_(true);
    }
    if (auto* slider = widget->GetComponent<gloam::ui::Slider>(); slider && slider->isActiveAndEnabled()) {
      dragging_ = slider;
      // The value jumps to the pressed place at once, without waiting for the first move.
      engine_.Contain("dragging a slider", [&] { DragSlider(p); });
    }
  }
  engine_.input().PressMouse(p.x, p.y);
  pressedThisFrame_ = true;
}

void HostInput::Move(int x, int y) {
  const gloam::Vector2 p = ToEngine(x, y);
  if (dragging_) {
    if (dragging_->gameObject().isDestroyed() || !dragging_->isActiveAndEnabled())
      dragging_ = nullptr;
    else
      engine_.Contain("dragging a slider", [&] { DragSlider(p); });
  }
  // Once a release is waiting, later moves stay out of the engine, and the mouse is let go at the
  // point kept in releaseAt_.
  if (!releaseWaiting_) engine_.input().MoveMouse(p.x, p.y);
}

void HostInput::Release(int x, int y) {
  // Mapped before pressedWidget_ is cleared below, or the release would lose the anchor its press
  // was mapped with.
  const gloam::Vector2 p = ToEngine(x, y);
  dragging_ = nullptr;
  const float wx = (static_cast<float>(x) + 0.5f) * scaleX_;
  const float wy = (static_cast<float>(y) + 0.5f) * scaleY_;
  const FrameLayout::Hit* hit = layout_ ? layout_->HitAt(wx, wy) : nullptr;
  // A click needs both ends on the same widget; sliding off it before letting go leaves null.
  const gloam::SceneObject* clicked = pressedWidget_ && hit && hit->object == pressedWidget_ ? pressedWidget_ : nullptr;
  pressedWidget_ = nullptr;
  // Press and release fell between the same two steps. The release is stored for AfterStep, so
  // that the engine runs one step with the button down.
  if (pressedThisFrame_) {
    releaseWaiting_ = true;
    releaseAt_ = p;
    releaseClick_ = clicked;
    return;
  }
  engine_.input().ReleaseMouse(p.x, p.y);
  click_ = clicked;
}

void HostInput::Wheel(float steps) {
  // Over an open list the wheel scrolls it (up shows the rows above).
  if (widgets_.openDropdown && layout_) {
    // With 12 entries and 5 rows laid out the scroll runs from 0 to 7, and it stays 0 when all of
    // them fit.
    const int most = std::max(0, layout_->rowCount - static_cast<int>(layout_->rows.size()));
    widgets_.listScroll = std::clamp(widgets_.listScroll - static_cast<int>(std::lround(steps)), 0, most);
    return;
  }
  wheel_ += steps;
}

void HostInput::Text(const char* utf8) {
  if (!widgets_.focusedField) return;
  auto* field = const_cast<gloam::ui::InputField*>(widgets_.focusedField);
  engine_.Contain("typing into a field", [&] { field->SetText(field->text + utf8); });
}

bool HostInput::Key(HostKey key) {
  if (!widgets_.focusedField) return false;
  auto* field = const_cast<gloam::ui::InputField*>(widgets_.focusedField);
  if (key == HostKey::Backspace) {
    std::string text = field->text;
    // Drop one UTF-8 character, not one byte.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    // The loop removed the trailing bytes, and this removes the first one: for é (C3 A9) the loop
    // drops A9 and this drops C3. A plain ASCII character goes here alone.
    if (!text.empty()) text.pop_back();
    engine_.Contain("typing into a field", [&] { field->SetText(text); });
    return true;
  }
  if (key == HostKey::Return) {
    engine_.Contain("leaving a field", [&] { EndEdit(); });
    return true;
  }
  return false;
}

// One call undoes one thing: the list and the field, which this class holds, come before the
// game's own buttons.
bool HostInput::Back() {
  if (widgets_.openDropdown) {
    widgets_.openDropdown = nullptr;
    return true;
  }
  if (widgets_.focusedField) {
    engine_.Contain("leaving a field", [&] { EndEdit(); });
    return true;
  }
  for (const char* path : kBackButtons)
    if (engine_.Press(path)) return true;
  return false;
}

void HostInput::BeforeStep(float dt) {
  gloam::InputState& input = engine_.input();
  if (!input.gyroEnabled || !gyroStandIn_) {
    wheel_ = 0;
    return;
  }
  // The wheel gives an angle, so it is divided by dt to become a rate. Two notches in a 0.02 s
  // step make 8 radians a second, which over that step is 0.16 radians, 0.08 for each notch.
  const float yawRate = (arrows_.right ? kGyroRate : 0) - (arrows_.left ? kGyroRate : 0) +
                        (dt > 0 ? wheel_ * kWheelStep / dt : 0);
  const float pitchRate = (arrows_.down ? kGyroRate : 0) - (arrows_.up ? kGyroRate : 0);
  wheel_ = 0;
  yaw_ += yawRate * dt;
  pitch_ += pitchRate * dt;
  input.SetGyroRotationRate({pitchRate, yawRate, 0});
  input.SetGyroAttitude(gloam::Quaternion::Euler(pitch_ * gloam::Quaternion::kRadToDeg,
                                                 yaw_ * gloam::Quaternion::kRadToDeg, 0));
}

void HostInput::AfterStep() {
  pressedThisFrame_ = false;
  // This comes before the checks further down, which call into the held widgets and so need
  // pointers from the current scene.
  if (scene_ != &engine_.activeScene()) {
    scene_ = &engine_.activeScene();
    // The host is told first, since resetting widgets_ forgets that a field had the focus.
    if (widgets_.focusedField) if (textEntry_) textEntry_(false);
    widgets_ = HostWidgets{};
    dragging_ = nullptr;
    pressedWidget_ = nullptr;
    click_ = releaseClick_ = nullptr;
  }
  // A waiting release is delivered even after a scene change, so the button does not stay down;
  // only its click has been dropped by then.
  if (releaseWaiting_) {
    releaseWaiting_ = false;
    engine_.input().ReleaseMouse(releaseAt_.x, releaseAt_.y);
    click_ = releaseClick_;
    releaseClick_ = nullptr;
  }
  // The step may have switched off a widget that is still held; it is let go before the next input
  // reaches it.
  if (widgets_.openDropdown && !widgets_.openDropdown->isActiveAndEnabled()) widgets_.openDropdown = nullptr;
  if (widgets_.focusedField && !widgets_.focusedField->isActiveAndEnabled()) {
    widgets_.focusedField = nullptr;
    if (textEntry_) textEntry_(false);
  }
  if (dragging_ && !dragging_->isActiveAndEnabled()) dragging_ = nullptr;
}

}  // namespace gloamrest::frontend
