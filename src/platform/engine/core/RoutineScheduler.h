#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <gloamrest/engine/core/Routine.h>

namespace gloam {

class Component;
class Engine;
class EngineLog;

// The started routines of one engine, queued by the time their wait ends, so
// that a frame touches only the routines that are due.
//
// Waits of one length end in the order they began (game time never runs
// back), so each length seen gets a plain queue and a frame looks at the
// fronts only; lengths beyond the queues' number share one heap. Due routines
// resume in the order their waits end, those ending together in the order the
// waits began; a wait begun in a frame never ends in that frame. A stopped
// routine leaves a stale mark in its queue, skipped when reached.
//
// A queued wait carries the routine's frame, and the frame carries where it
// waits and whether it runs: resuming a routine reads its queue entry and its
// frame, and its record (owner and links) only when it ends or is stopped.
class RoutineScheduler {
public:
  explicit RoutineScheduler(EngineLog& log) : log_(log) {}
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Takes the routine over and runs its body up to its first wait, in `frame`
  // at game time `now`.
  RoutineId Start(Component& owner, Routine::Handle handle, std::uint64_t frame, double now);
  void Stop(Component& owner, RoutineId id);
  void StopAll(Component& owner);
  // Resumes, after the frame's Updates, every routine whose wait has ended.
  void ResumeDue(std::uint64_t frame, double now);
  // Routines started and not yet ended (a stopped one that still runs counts out).
  std::size_t Pending() const;
  // Ends every routine without running it further, while their owners live.
  void Clear();

private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint16_t kNotQueued = UINT16_MAX;
  static constexpr std::uint16_t kHeap = UINT16_MAX - 1;
  static constexpr std::uint16_t kFrameQueue = 0;  // waits for the next frame
  static constexpr std::size_t kQueues = 24;       // the frame queue and lengths of wait

  using Run = Routine::promise_type::Run;

  struct Slot {
    Routine::Handle handle;  // null: free
    Component* owner = nullptr;
    std::uint32_t generation = 1;  // with the slot's index, the routine's id
    std::uint32_t prevOfOwner = kNone;
    std::uint32_t nextOfOwner = kNone;
  };
  struct Waiting {
    double wake;  // for the frame queue: the time the wait began (order only)
    std::uint64_t seq;  // below the frame's first one: begun in an earlier frame
    Routine::Handle handle;  // valid while the mark is live
    std::uint32_t slot;
    std::uint32_t generation;
  };
  // A growing ring: once warm, queueing allocates nothing.
  class Ring {
  public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const Waiting& front() const { return items_[head_]; }
    // The i-th from the front; i < size().
    const Waiting& at(std::size_t i) const { return items_[(head_ + i) & (items_.size() - 1)]; }
    void pop_front() {
      head_ = (head_ + 1) & (items_.size() - 1);
      --count_;
    }
    void push_back(Waiting w) {
      if (count_ == items_.size()) Grow();
      items_[(head_ + count_) & (items_.size() - 1)] = w;
      ++count_;
    }
    template <class Keep>
    void Filter(Keep keep);

  private:
    void Grow();
    std::vector<Waiting> items_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
  };
  struct Queue {
    Ring waiting;
    std::size_t stale = 0;
  };

  bool Live(const Waiting& w) const { return slots_[w.slot].generation == w.generation; }
  static bool Earlier(const Waiting& a, const Waiting& b) {
    return a.wake < b.wake || (a.wake == b.wake && a.seq < b.seq);
  }
  static RoutineId IdOf(std::uint32_t slot, std::uint32_t generation) {
    return static_cast<RoutineId>(generation) << 32 | slot;
  }
  // `ended` is the thread's end mark (internal::routineEnd), looked up once by
  // the caller: in a library with dynamic thread storage each lookup is a call.
  void Resume(Routine::Handle handle, std::uint32_t slot, std::uint32_t generation, std::uint64_t frame, double now,
              std::uint8_t& ended);
  // Asks for the records and frames of a run's next routines while the current one resumes.
  void PrefetchAhead(const Ring& waiting) const;
  void Enqueue(Routine::Handle handle, std::uint32_t slot, std::uint32_t generation, std::uint64_t frame,
               double now);
  std::uint16_t QueueFor(float seconds);
  // Whether the routine's frame is still to be destroyed, or went as its body ended.
  enum class FrameLeft : std::uint8_t { Destroy, Gone };
  void Free(std::uint32_t slot, FrameLeft frameLeft);
  void LogEscaped(std::uint32_t slot, const std::exception_ptr& escaped);
  void MarkStale(std::uint16_t queue);
  // Drops stale fronts; true when the front may resume now.
  bool FrontReady(Queue& q, std::uint64_t cutoff, double now, bool frameQueue);
  bool HeapReady(std::uint64_t cutoff, double now);
  void CompactStale();

  EngineLog& log_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::array<Queue, kQueues> queues_;
  std::array<std::uint32_t, kQueues> lengths_{};  // each queue's wait length, as float bits; apart, to scan fast
  std::size_t queuesInUse_ = 1;  // the frame queue is always there
  std::vector<Waiting> heap_;    // min-heap on (wake, seq)
  std::size_t heapStale_ = 0;
  std::vector<Waiting> deferred_;      // heap entries due but begun this frame
  std::vector<std::uint16_t> ready_;   // queues with a front due, during a pass
  std::uint64_t nextSeq_ = 0;
  std::uint64_t seqFrame_ = 0;       // the frame of the latest wait begun
  std::uint64_t frameFirstSeq_ = 0;  // the first seq of that frame
};

}  // namespace gloam
