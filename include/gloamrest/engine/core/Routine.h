#pragma once

#include <gloamrest/engine/core/Portability.h>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace gloam {

/// `co_await gloam::WaitForSeconds{s}` waits `s` seconds of game time: it resumes in the
/// first frame whose game time reaches the wait's end, never in the frame it began. A time
/// scale of 0 holds a positive wait; 0 or less waits one frame; NaN never ends.
struct WaitForSeconds {
  float seconds;  ///< seconds of game time
};
/// `co_await gloam::NextFrame{}` resumes in the next frame, whatever the time scale.
struct NextFrame {};

/// A step sequence owned by a component, written as a C++20 coroutine:
///
///   gloam::Routine Blink() { while (true) { Toggle(); co_await gloam::WaitForSeconds{0.5f}; } }
///   ...
///   StartRoutine(Blink());
///
/// The body runs up to its first wait inside StartRoutine; it then resumes after
/// every component's Update of the first frame whose game time reaches the wait
/// (never in the frame the wait began). Routines due in one frame resume in the
/// order their waits end, those ending together in the order the waits began.
///
/// A routine ends when its body returns, when an exception escapes it (logged with the
/// component's type and object path), or where it stands when its object is deactivated,
/// its component destroyed or StopRoutine / StopAllRoutines is called. It never outlives
/// its component, so the body may use `this`; parameters are kept by the coroutine, but
/// references and pointers among them must outlive it. Only the two waits above can be
/// awaited. Once warm, starting one allocates nothing.
class Routine {
public:
  /// For the compiler and the engine's scheduler.
  struct promise_type {
    /// Which wait the body stopped at.
    enum class Wait : std::uint8_t { None, Seconds, Frame };
    /// Whether the body runs; Cancelled: stopped while it runs, it ends where it next waits.
    enum class Run : std::uint8_t { Idle, Running, Cancelled };

    // The wait the body stopped at; the scheduler reads the clock itself, so
    // a frame holds no more than this.
    /// The wait stopped at.
    Wait wait = Wait::None;
    /// Whether it runs: the scheduler's mark, kept in the frame so that a resume touches nothing else.
    Run run = Run::Idle;
    /// Which of the scheduler's queues holds its wait (kept in the frame too).
    std::uint16_t queue = UINT16_MAX;
    /// The length of a wait in game time.
    float seconds = 0;  // the length of a wait in game time

    /// The coroutine machinery (called by the compiler).
    Routine get_return_object() {
      return Routine{portable::coroutine_handle<promise_type>::from_promise(*this)};
    }
    /// Suspends before the body: StartRoutine runs it.
    portable::suspend_always initial_suspend() noexcept { return {}; }
    // An ended body frees its frame at once; the scheduler learns of the end
    // from the thread's mark, without a second call into the frame.
    /// Marks the end for the scheduler; the frame then frees itself.
    portable::suspend_never final_suspend() noexcept {
      MarkEnded();
      return {};
    }
    /// The body returned.
    void return_void() noexcept {}
    /// Keeps the escaped exception, on the thread, for the scheduler to log.
    void unhandled_exception() noexcept { KeepEscaped(std::current_exception()); }
    /// Notes, on the calling thread, that the body being resumed has ended (for the scheduler).
    static void MarkEnded() noexcept;
    /// Notes, on the calling thread, the exception that escaped the body (for the scheduler).
    static void KeepEscaped(std::exception_ptr escaped) noexcept;

    // Frames come from a per-thread free list, so a routine started on every
    // frame tick (a hit announcement) does not allocate once the list is warm.
    /// Takes a frame from the free list.
    static void* operator new(std::size_t size);
    /// Returns a frame to the free list.
    static void operator delete(void* frame, std::size_t size) noexcept;

    /// `co_await WaitForSeconds{s}`.
    portable::suspend_always await_transform(WaitForSeconds w) noexcept {
      wait = Wait::Seconds;
      seconds = w.seconds;
      return {};
    }
    /// `co_await NextFrame{}`.
    portable::suspend_always await_transform(NextFrame) noexcept {
      wait = Wait::Frame;
      return {};
    }
  };
  /// The coroutine the scheduler resumes.
  using Handle = portable::coroutine_handle<promise_type>;

  /// No routine: StartRoutine of it returns 0.
  Routine() = default;
  /// Owns a coroutine (get_return_object makes one this way).
  explicit Routine(Handle h) : handle_(h) {}
  /// Moves ownership; the source is left empty.
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  /// Moves ownership; a routine held before is freed unrun.
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  /// A routine never handed to StartRoutine is freed without its body having run.
  ~Routine() { Reset(); }

  /// Hands the coroutine over to the scheduler, which then owns it (for the engine).
  Handle Release() { return std::exchange(handle_, {}); }

private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Names a started routine so that it can be stopped alone; 0 names none.
using RoutineId = std::uint64_t;

}  // namespace gloam
