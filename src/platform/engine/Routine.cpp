/*
 * Recycles coroutine frames through free lists kept per thread and size class, so starting a
 * routine can reuse the memory of a finished one. A frame joins the pool of the thread that frees
 * it.
 */
#include "platform/engine/Routine.h"

#include <array>
#include <new>

namespace gloam {
namespace {

// Frames are grouped by size in steps of 64 bytes; larger ones go to the heap.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  std::array<FreeFrame*, kClasses> free{};
  ~FramePool() {
    for (FreeFrame* head : free) {
      while (head) {
        FreeFrame* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

thread_local FramePool pool;

// Rounds up: 64 bytes give class 1 and 65 give class 2. The largest pooled size is 31 * 64 = 1984
// bytes.
std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    if (FreeFrame* frame = pool.free[c]) {
      pool.free[c] = frame->next;
      return frame;
    }
    // The full class size is allocated, so the block fits whichever frame of its class reuses it.
    return ::operator new(c * kStep);
  }
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = pool.free[c];
    pool.free[c] = f;
    return;
  }
  ::operator delete(frame);
}

}  // namespace gloam
