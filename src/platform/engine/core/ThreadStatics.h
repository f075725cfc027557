#pragma once

namespace gloam {

// The game's own statics (the hub's events, health, the level context, ...)
// are thread_local, so each thread's engine has its own. Each owner of a value
// registers how to make its thread's value fresh (events need none: their
// subscribers leave them when destroyed); when the outermost engine of a thread
// goes, it makes them all fresh, so the next engine there starts as a new
// process would.
class ThreadStatics {
public:
  using Reset = void (*)();

  // Called from a namespace-scope initialiser; returns true so it can set one.
  static bool Register(Reset reset);
  // Makes every registered static of the calling thread fresh.
  static void ResetAll();
};

}  // namespace gloam
