#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gloamrest::desktop {

// Timed mouse input for the window, one event a line:
//
//   # a swipe from left to right across the middle of a 1280x720 window
//   10 press 400 360
//   11 move 640 360
//   12 release 880 360
//
// The number is the frame (counted from 1) before which the event reaches the
// window; x and y are window pixels from the top left, as the mouse gives
// them. Blank lines and lines starting with # are skipped.
class InputScript {
public:
  struct Event {
    enum class Kind { Press, Move, Release } kind;
    long frame;
    int x;
    int y;
  };

  // Throws DesktopError naming the file, the line and what is wrong.
  static InputScript Load(const std::string& path);
  static InputScript Parse(const std::string& text, const std::string& fileName);

  // The events due before `frame`, in file order, each handed out once.
  template <class Fn>
  void ForDue(long frame, Fn&& fn) {
    while (next_ < events_.size() && events_[next_].frame <= frame) fn(events_[next_++]);
  }
  const std::vector<Event>& events() const { return events_; }

private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
};

}  // namespace gloamrest::desktop
