#include "platform/engine/core/RoutineScheduler.h"

#include <algorithm>
#include <gloamrest/engine/core/Portability.h>
#include <exception>

#include <fmt/format.h>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/SceneObject.h>
#include "platform/engine/core/RoutineThread.h"

namespace gloam {
namespace {

bool Later(double wakeA, std::uint64_t seqA, double wakeB, std::uint64_t seqB) {
  return wakeA > wakeB || (wakeA == wakeB && seqA > seqB);
}

}  // namespace

// --- ring ------------------------------------------------------------------

void RoutineScheduler::Ring::Grow() {
  std::vector<Waiting> grown(std::max<std::size_t>(16, items_.size() * 2));
  for (std::size_t i = 0; i < count_; ++i) grown[i] = items_[(head_ + i) & (items_.size() - 1)];
  items_ = std::move(grown);
  head_ = 0;
}

template <class Keep>
void RoutineScheduler::Ring::Filter(Keep keep) {
  std::size_t kept = 0;
  const std::size_t mask = items_.size() - 1;
  for (std::size_t i = 0; i < count_; ++i) {
    const Waiting& w = items_[(head_ + i) & mask];
    if (keep(w)) items_[(head_ + kept++) & mask] = w;
  }
  count_ = kept;
}

// --- start and stop ----------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  // The owners are gone by now: only the frames are left to free.
  for (Slot& s : slots_)
    if (s.handle) s.handle.destroy();
}

void RoutineScheduler::Clear() {
  for (Slot& s : slots_) {
    if (!s.handle) continue;
    s.handle.destroy();
    s.handle = {};
    if (s.owner) {
      s.owner->routineCount_ = 0;
      s.owner->firstRoutine_ = kNone;
    }
  }
  slots_.clear();
  freeSlots_.clear();
  for (Queue& q : queues_) q = Queue{};
  queuesInUse_ = 1;
  heap_.clear();
  heapStale_ = 0;
  deferred_.clear();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine::Handle handle, std::uint64_t frame, double now) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  const std::uint32_t generation = s.generation;
  s.handle = handle;
  s.owner = &owner;
  s.prevOfOwner = kNone;
  s.nextOfOwner = owner.firstRoutine_;
  if (owner.firstRoutine_ != kNone) slots_[owner.firstRoutine_].prevOfOwner = index;
  owner.firstRoutine_ = index;
  ++owner.routineCount_;
  Resume(handle, index, generation, frame, now, internal::routineEnd);
  return IdOf(index, generation);
}

void RoutineScheduler::MarkStale(std::uint16_t queue) {
  if (queue == kHeap)
    ++heapStale_;
  else if (queue != kNotQueued)
    ++queues_[queue].stale;
}

void RoutineScheduler::Stop(Component& owner, RoutineId id) {
  for (std::uint32_t i = owner.firstRoutine_; i != kNone; i = slots_[i].nextOfOwner) {
    Slot& s = slots_[i];
    if (IdOf(i, s.generation) != id) continue;
    auto& promise = s.handle.promise();
    if (promise.run != Run::Idle) {
      promise.run = Run::Cancelled;  // ends where it next waits
    } else {
      MarkStale(promise.queue);
      Free(i, FrameLeft::Destroy);
    }
    return;
  }
}

void RoutineScheduler::StopAll(Component& owner) {
  std::uint32_t i = owner.firstRoutine_;
  while (i != kNone) {
    Slot& s = slots_[i];
    const std::uint32_t next = s.nextOfOwner;
    auto& promise = s.handle.promise();
    if (promise.run != Run::Idle) {
      promise.run = Run::Cancelled;
    } else {
      MarkStale(promise.queue);
      Free(i, FrameLeft::Destroy);
    }
    i = next;
  }
}

void RoutineScheduler::Free(std::uint32_t index, FrameLeft frameLeft) {
  Slot& s = slots_[index];
  Routine::Handle handle = s.handle;
  Component& owner = *s.owner;
  if (s.prevOfOwner != kNone)
    slots_[s.prevOfOwner].nextOfOwner = s.nextOfOwner;
  else
    owner.firstRoutine_ = s.nextOfOwner;
  if (s.nextOfOwner != kNone) slots_[s.nextOfOwner].prevOfOwner = s.prevOfOwner;
  --owner.routineCount_;
  s.handle = {};
  s.owner = nullptr;
  ++s.generation;  // its queued wait, if any, turns stale
  freeSlots_.push_back(index);
  if (frameLeft == FrameLeft::Destroy) handle.destroy();  // last: the frame's locals may run code of their own
}

std::size_t RoutineScheduler::Pending() const {
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(),
                    [](const Slot& s) { return s.handle && s.handle.promise().run != Run::Cancelled; }));
}

// --- resuming ------------------------------------------------------------------

std::uint16_t RoutineScheduler::QueueFor(float seconds) {
  const auto bits = portable::bit_cast<std::uint32_t>(seconds);
  std::uint16_t spare = kNotQueued;
  for (std::uint16_t i = 1; i < queuesInUse_; ++i)
    if (lengths_[i] == bits) return i;
  for (std::uint16_t i = 1; i < queuesInUse_ && spare == kNotQueued; ++i)
    if (queues_[i].waiting.empty()) spare = i;
  if (spare == kNotQueued && queuesInUse_ < kQueues) spare = static_cast<std::uint16_t>(queuesInUse_++);
  if (spare == kNotQueued) return kHeap;
  lengths_[spare] = bits;
  queues_[spare].stale = 0;
  return spare;
}

// Inlined into the resume loop: it runs after almost every resume.
[[gnu::always_inline]] inline void RoutineScheduler::Enqueue(Routine::Handle handle, std::uint32_t index, std::uint32_t generation,
                               std::uint64_t frame, double now) {
  auto& p = handle.promise();
  if (frame != seqFrame_) {
    seqFrame_ = frame;
    frameFirstSeq_ = nextSeq_;
  }
  Waiting w{now, nextSeq_++, handle, index, generation};
  std::uint16_t queue;
  switch (p.wait) {
    case Routine::promise_type::Wait::Frame:
      queue = kFrameQueue;
      break;
    case Routine::promise_type::Wait::Seconds:
      queue = QueueFor(p.seconds);
      w.wake = now + static_cast<double>(p.seconds);
      break;
    default:
      return;  // suspended without a wait: it never resumes, as before
  }
  p.queue = queue;
  if (queue == kHeap) {
    heap_.push_back(w);
    std::push_heap(heap_.begin(), heap_.end(),
                   [](const Waiting& a, const Waiting& b) { return Later(a.wake, a.seq, b.wake, b.seq); });
  } else {
    queues_[queue].waiting.push_back(w);
  }
}

[[gnu::always_inline]] inline void RoutineScheduler::Resume(Routine::Handle handle, std::uint32_t index, std::uint32_t generation,
                              std::uint64_t frame, double now, std::uint8_t& ended) {
  auto& promise = handle.promise();
  promise.run = Run::Running;
  promise.queue = kNotQueued;
  handle.resume();
  if (const std::uint8_t end = ended) {
    // The body returned or threw, and its frame is gone.
    ended = 0;
    if (end & internal::kRoutineThrew) LogEscaped(index, internal::TakeEscaped());
    Free(index, FrameLeft::Gone);
  } else if (promise.run == Run::Cancelled) {
    Free(index, FrameLeft::Destroy);
  } else {
    promise.run = Run::Idle;
    Enqueue(handle, index, generation, frame, now);
  }
}

void RoutineScheduler::LogEscaped(std::uint32_t index, const std::exception_ptr& escaped) {
  const Slot& s = slots_[index];  // the body may have started more routines: looked up afresh
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& e) {
    log_.Write(LogLevel::Error, fmt::format("exception in a routine of {} on '{}': {}", s.owner->typeName(),
                                            s.owner->gameObject().path(), e.what()));
  } catch (...) {
    log_.Write(LogLevel::Error, fmt::format("unknown exception in a routine of {} on '{}'", s.owner->typeName(),
                                            s.owner->gameObject().path()));
  }
}

// Inlined into the resume loop: it runs after every resume.
[[gnu::always_inline]] inline bool RoutineScheduler::FrontReady(Queue& q, std::uint64_t cutoff, double now,
                                                                bool frameQueue) {
  // Without stale marks every entry is live: the records need not be read.
  while (q.stale && !q.waiting.empty() && !Live(q.waiting.front())) {
    q.waiting.pop_front();
    --q.stale;
  }
  if (q.waiting.empty()) return false;
  const Waiting& w = q.waiting.front();
  return w.seq < cutoff && (frameQueue || now >= w.wake);
}

bool RoutineScheduler::HeapReady(std::uint64_t cutoff, double now) {
  const auto later = [](const Waiting& a, const Waiting& b) { return Later(a.wake, a.seq, b.wake, b.seq); };
  while (!heap_.empty()) {
    const Waiting& top = heap_.front();
    if (!Live(top)) {
      if (heapStale_) --heapStale_;
    } else if (now >= top.wake && top.seq >= cutoff) {
      deferred_.push_back(top);  // due, but begun this frame: the next frame takes it
    } else {
      return now >= top.wake;
    }
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
  }
  return false;
}

void RoutineScheduler::ResumeDue(std::uint64_t frame, double now) {
  const auto later = [](const Waiting& a, const Waiting& b) { return Later(a.wake, a.seq, b.wake, b.seq); };
  // Only queues with a front due at the start can have one due later in the
  // pass: what the pass queues waits for a later frame.
  // Waits begun in this frame (by its Updates, or by this pass) wait for the next.
  const std::uint64_t cutoff = seqFrame_ == frame ? frameFirstSeq_ : nextSeq_;
  ready_.clear();
  for (std::uint16_t i = 0; i < queuesInUse_; ++i) ready_.push_back(i);
  bool heapReady = true;
  std::uint8_t& ended = internal::routineEnd;  // once for the pass, not once a resume

  while (true) {
    // The earliest due front, and the runner-up it stays ahead of; fronts a
    // resumed routine stopped are dropped here.
    std::size_t best = 0;
    Waiting first{}, second{};
    bool fromQueue = false;
    bool haveSecond = false;
    for (std::size_t r = 0; r < ready_.size();) {
      Queue& q = queues_[ready_[r]];
      if (!FrontReady(q, cutoff, now, ready_[r] == kFrameQueue)) {
        ready_[r] = ready_.back();
        ready_.pop_back();
        continue;
      }
      const Waiting& w = q.waiting.front();
      if (!fromQueue || Earlier(w, first)) {
        if (fromQueue) {
          second = first;
          haveSecond = true;
        }
        first = w;
        best = r;
        fromQueue = true;
      } else if (!haveSecond || Earlier(w, second)) {
        second = w;
        haveSecond = true;
      }
      ++r;
    }
    if (heapReady) heapReady = HeapReady(cutoff, now);

    if (heapReady && (!fromQueue || Earlier(heap_.front(), first))) {
      const Waiting w = heap_.front();
      std::pop_heap(heap_.begin(), heap_.end(), later);
      heap_.pop_back();
      Resume(w.handle, w.slot, w.generation, frame, now, ended);
      continue;
    }
    if (!fromQueue) break;
    if (heapReady && (!haveSecond || Earlier(heap_.front(), second))) {
      second = heap_.front();
      haveSecond = true;
    }
    // Waits of one length that end together come in runs: take the run
    // without looking at the other queues again.
    const std::uint16_t index = ready_[best];
    Queue& q = queues_[index];
    do {
      PrefetchAhead(q.waiting);
      const Waiting w = q.waiting.front();
      q.waiting.pop_front();
      Resume(w.handle, w.slot, w.generation, frame, now, ended);
    } while (FrontReady(q, cutoff, now, index == kFrameQueue) && (!haveSecond || Earlier(q.waiting.front(), second)));
  }

  for (const Waiting& w : deferred_) {
    heap_.push_back(w);
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
  deferred_.clear();
  CompactStale();
}

void RoutineScheduler::PrefetchAhead(const Ring& waiting) const {
  // The frames of the run's next routines have left the cache since they
  // waited: asked for a few steps ahead, with their records (read when a
  // routine ends). A stale mark's frame may be gone, which a prefetch does
  // not mind.
  constexpr std::size_t kFrameAhead = 6;
  if (kFrameAhead < waiting.size()) {
    const Waiting& w = waiting.at(kFrameAhead);
    __builtin_prefetch(w.handle.address(), 1);
    __builtin_prefetch(&slots_[w.slot], 1);
  }
}

void RoutineScheduler::CompactStale() {
  // Marks of stopped routines wait for their own wake time; when they crowd a
  // queue (long waits stopped early), sweep them out.
  constexpr std::size_t kSweepAt = 64;
  for (std::size_t i = 0; i < queuesInUse_; ++i) {
    Queue& q = queues_[i];
    if (q.stale < kSweepAt || q.stale * 2 < q.waiting.size()) continue;
    q.waiting.Filter([this](const Waiting& w) { return Live(w); });
    q.stale = 0;
  }
  if (heapStale_ >= kSweepAt && heapStale_ * 2 >= heap_.size()) {
    std::erase_if(heap_, [this](const Waiting& w) { return !Live(w); });
    std::make_heap(heap_.begin(), heap_.end(),
                   [](const Waiting& a, const Waiting& b) { return Later(a.wake, a.seq, b.wake, b.seq); });
    heapStale_ = 0;
  }
}

}  // namespace gloam
