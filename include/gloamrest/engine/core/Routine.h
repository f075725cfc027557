#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace gloam {

// Waits a routine can make. A wait in game time is held while the time scale is 0.
struct WaitForSeconds {
  float seconds;
};
struct NextFrame {};

// A step sequence owned by a component, written as a C++20 coroutine:
//
//   gloam::Routine Blink() { while (true) { Toggle(); co_await gloam::WaitForSeconds{0.5f}; } }
//   ...
//   StartRoutine(Blink());
//
// The body runs up to its first wait inside StartRoutine; it then resumes after
// every component's Update of the first frame whose game time reaches the wait
// (never in the frame the wait began). Routines due in one frame resume in the
// order their waits end, those ending together in the order the waits began.
class Routine {
public:
  struct promise_type {
    enum class Wait : std::uint8_t { None, Seconds, Frame };
    // Cancelled: stopped while it runs; it ends where it next waits.
    enum class Run : std::uint8_t { Idle, Running, Cancelled };

    // The wait the body stopped at; the scheduler reads the clock itself, so
    // a frame holds no more than this.
    Wait wait = Wait::None;
    // The scheduler's marks, kept in the frame so that resuming a routine
    // touches its frame and nothing else.
    Run run = Run::Idle;
    std::uint16_t queue = UINT16_MAX;  // which of the scheduler's queues holds its wait
    float seconds = 0;  // the length of a wait in game time
    std::exception_ptr exception;

    Routine get_return_object() {
      return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    // Frames come from a per-thread free list, so a routine started on every
    // frame tick (a hit announcement) does not allocate once the list is warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    std::suspend_always await_transform(WaitForSeconds w) noexcept {
      wait = Wait::Seconds;
      seconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) noexcept {
      wait = Wait::Frame;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Names a started routine so that it can be stopped alone; 0 names none.
using RoutineId = std::uint64_t;

}  // namespace gloam
