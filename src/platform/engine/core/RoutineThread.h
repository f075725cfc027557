#pragma once

#include <cstdint>
#include <exception>

// What a thread keeps for the routines it runs.
namespace gloam::internal {

// What a routine's body left as it ended, on the thread resuming it: the
// scheduler reads and clears it after each resume (an inner resume clears its
// own before the outer body goes on), so it is 0 between resumes.
enum RoutineEndMark : std::uint8_t { kRoutineEnded = 1, kRoutineThrew = 2 };
extern thread_local std::uint8_t routineEnd;

// The exception that escaped the body that just ended; taking it clears it.
std::exception_ptr TakeEscaped() noexcept;

// Once no routine frame of the thread is left, gives back the blocks its
// frames were cut from, so that the next engine cuts them afresh, in the order
// its routines start, instead of taking the last engine's in the order they
// were freed. Called as the thread's outermost engine goes.
void ReleaseIdleFrames() noexcept;

}  // namespace gloam::internal
