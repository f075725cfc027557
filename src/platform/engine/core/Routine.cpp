#include <gloamrest/engine/core/Routine.h>

#include <array>
#include <cstdint>
#include <new>

namespace gloam {
namespace {

// Frames are grouped by size in steps of 16 bytes; larger ones go to the heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 64;
// Frames are cut from blocks in the order they are first asked for, and a
// freed frame is reused after the ones freed before it: routines started
// together and waiting alike then lie side by side in memory in the order
// they resume, so resuming walks memory forwards instead of jumping about.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kBlockHeader = 64;  // the link to the next block; keeps frames on cache lines

struct FreeFrame {
  FreeFrame* next;
};

struct SizeClass {
  FreeFrame* head;  // freed frames, the earliest freed first
  FreeFrame* tail;
  char* cut;        // the rest of the current block
  char* end;
};

// Plain data, reached without a library call on every routine started and
// ended; a second object frees the blocks when the thread ends.
struct FrameLists {
  std::array<SizeClass, kClasses> classes;
  void* blocks;  // every block of this thread, linked through their headers
};
[[gnu::tls_model("initial-exec")]] thread_local FrameLists lists{};

struct FramePool {
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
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

void* Cut(SizeClass& c, std::size_t bytes) {
  if (static_cast<std::size_t>(c.end - c.cut) < bytes) {
    static_cast<void>(&pool);  // a first block of this thread: its blocks get freed at its end
    char* block = static_cast<char*>(::operator new(kBlockBytes, std::align_val_t{kBlockHeader}));
    *reinterpret_cast<void**>(block) = lists.blocks;
    lists.blocks = block;
    c.cut = block + kBlockHeader;
    c.end = block + kBlockBytes;
  }
  void* frame = c.cut;
  c.cut += bytes;
  return frame;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t index = ClassOf(size);
  if (index >= kClasses) return ::operator new(size);
  SizeClass& c = lists.classes[index];
  if (FreeFrame* frame = c.head) {
    c.head = frame->next;
    return frame;
  }
  return Cut(c, index * kStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t index = ClassOf(size);
  if (index >= kClasses) {
    ::operator delete(frame);
    return;
  }
  SizeClass& c = lists.classes[index];
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = c.head;
  c.head = f;
}

}  // namespace gloam
