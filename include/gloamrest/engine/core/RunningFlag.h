#pragma once

namespace gloam {

/// Set while a routine frame lives: it goes down however the routine ends,
/// including when deactivation ends it mid-wait. Declare one first in the body:
///   gloam::Routine Fade() { gloam::RunningFlag running{fading}; ... }
struct RunningFlag {
  bool& flag;  ///< the flag it holds up
  /// Sets `f` now; the destructor clears it.
  explicit RunningFlag(bool& f) : flag(f) { flag = true; }
  ~RunningFlag() { flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace gloam
