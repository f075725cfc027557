#include "platform/engine/core/ThreadStatics.h"

#include <vector>

namespace gloam {
namespace {

// Filled while the library loads, read-only afterwards: safe to read from any thread.
std::vector<ThreadStatics::Reset>& Resets() {
  static std::vector<ThreadStatics::Reset> resets;
  return resets;
}

}  // namespace

bool ThreadStatics::Register(Reset reset) {
  Resets().push_back(reset);
  return true;
}

void ThreadStatics::ResetAll() {
  for (Reset reset : Resets()) reset();
}

}  // namespace gloam
