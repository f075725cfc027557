#include <gloamrest/engine/core/Routine.h>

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

// The free lists are plain pointers, reached without a library call on every
// routine started and ended; a second object frees them when the thread ends.
[[gnu::tls_model("initial-exec")]] thread_local std::array<FreeFrame*, kClasses> freeLists{};

struct FramePool {
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
    for (FreeFrame*& head : freeLists) {
      while (head) {
        FreeFrame* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

thread_local FramePool pool;

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    if (FreeFrame* frame = freeLists[c]) {
      freeLists[c] = frame->next;
      return frame;
    }
    static_cast<void>(&pool);  // a first frame of this thread: its lists get freed at its end
    return ::operator new(c * kStep);
  }
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeLists[c];
    freeLists[c] = f;
    return;
  }
  ::operator delete(frame);
}

}  // namespace gloam
