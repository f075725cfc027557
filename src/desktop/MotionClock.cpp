/*
 * Keeps one entry per body address with the start of its current motion, the time it was last
 * asked about and a fixed phase.
 */
#include "MotionClock.h"

#include <iterator>

namespace gloamrest::desktop {

double MotionClock::Seconds(const void* body, int motion, double now, float phase) {
  // An existing entry is left as it is, so a later phase argument has no effect until the body is
  // forgotten.
  auto [it, fresh] = entries_.try_emplace(body, Entry{motion, now, now, phase});
  Entry& e = it->second;
  // A new engine's clock starts again from 0.
  if (!fresh && (e.motion != motion || now < e.since)) {
    e.motion = motion;
    e.since = now;
  }
  e.seen = now;
  return now - e.since;
}

float MotionClock::Phase(const void* body) const {
  const auto it = entries_.find(body);
  return it == entries_.end() ? 0 : it->second.phase;
}

void MotionClock::ForgetUnseen(double now, double patience) {
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.seen < now - patience || entry.second.seen > now; });
}

}  // namespace gloamrest::desktop
