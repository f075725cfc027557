#include <gloamrest/engine/core/Routine.h>
#include "platform/engine/core/RoutineThread.h"

#include <array>
#include <cstdint>
#include <new>
#include <utility>

namespace gloam {
namespace {

// Frames are grouped by size in steps of 16 bytes; larger ones go to the heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 64;
// New frames are cut one after the other from large blocks, so that routines
// started together lie together, each on as few cache lines as its size
// needs; a freed frame is the next one of its size handed out, while it is
// still in the cache.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kBlockHeader = 64;  // the link to the next block; keeps frames on cache lines

struct FreeFrame {
  FreeFrame* next;
};

// Plain data, reached without a library call on every routine started and
// ended, and small: it lives in the thread's static block; a second object
// frees the blocks when the thread ends.
struct FrameLists {
  std::array<FreeFrame*, kClasses> free;  // by size class, the latest freed first
  char* cut;                              // the rest of the current block
  char* end;
  void* blocks;      // every block of this thread, linked through their headers
  std::size_t live;  // frames handed out and not yet freed
};
thread_local FrameLists lists{};

struct FramePool {
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() { Release(); }
  static void Release() {
    while (lists.blocks) {
      void* next = *static_cast<void**>(lists.blocks);
      ::operator delete(lists.blocks, std::align_val_t{kBlockHeader});
      lists.blocks = next;
    }
    lists = FrameLists{};
  }
};

thread_local FramePool pool;

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

void* Cut(std::size_t bytes) {
  if (static_cast<std::size_t>(lists.end - lists.cut) < bytes) {
    static_cast<void>(&pool);  // a first block of this thread: its blocks get freed at its end
    char* block = static_cast<char*>(::operator new(kBlockBytes, std::align_val_t{kBlockHeader}));
    *reinterpret_cast<void**>(block) = lists.blocks;
    lists.blocks = block;
    lists.cut = block + kBlockHeader;
    lists.end = block + kBlockBytes;
  }
  void* frame = lists.cut;
  lists.cut += bytes;
  return frame;
}

}  // namespace

namespace internal {

thread_local std::uint8_t routineEnd = 0;

namespace {
thread_local std::exception_ptr escaped;  // rare: apart, so the mark above stays plain data
}  // namespace

std::exception_ptr TakeEscaped() noexcept { return std::exchange(escaped, nullptr); }

void ReleaseIdleFrames() noexcept {
  if (lists.live == 0) FramePool::Release();
}

}  // namespace internal

void Routine::promise_type::MarkEnded() noexcept { internal::routineEnd |= internal::kRoutineEnded; }

void Routine::promise_type::KeepEscaped(std::exception_ptr e) noexcept {
  internal::escaped = std::move(e);
  internal::routineEnd |= internal::kRoutineThrew;
}

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t index = ClassOf(size);
  if (index >= kClasses) return ::operator new(size);
  ++lists.live;
  if (FreeFrame* frame = lists.free[index]) {
    lists.free[index] = frame->next;
    return frame;
  }
  return Cut(index * kStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t index = ClassOf(size);
  if (index >= kClasses) {
    ::operator delete(frame);
    return;
  }
  --lists.live;
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = lists.free[index];
  lists.free[index] = f;
}

}  // namespace gloam
