#pragma once

#include <string>

namespace gloamrest::desktop {

// The window's answer to a press the screen would not otherwise show: one
// line for two seconds. A newer answer replaces the one showing, so what
// shows is always about the last press.
class Toasts {
public:
  static constexpr double kSeconds = 2;

  // `now` in seconds of real time (a paused match's clock stands still).
  void Show(std::string text, double now) {
    text_ = std::move(text);
    until_ = now + kSeconds;
  }
  // The line to show now, or null.
  const std::string* Current(double now) const { return !text_.empty() && now < until_ ? &text_ : nullptr; }
  // How far through its two seconds the line is, 0 to 1.
  double Age(double now) const { return 1 - (until_ - now) / kSeconds; }

private:
  std::string text_;
  double until_ = 0;
};

}  // namespace gloamrest::desktop
