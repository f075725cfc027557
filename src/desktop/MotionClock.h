#pragma once

#include <unordered_map>

namespace gloamrest::desktop {

// How long each body has shown its motion: a pose needs the time into its
// motion, and the game keeps only the motion itself. Bodies are told apart by
// address; a body first seen, or in a new motion, starts from 0.
class MotionClock {
public:
  // `phase` is kept for a body first seen now (see Phase).
  double Seconds(const void* body, int motion, double now, float phase = 0);
  // What was given for the body when first seen: a step out of time with the
  // others that stays the same for as long as the body is known.
  float Phase(const void* body) const;
  // Forgets bodies not asked about for `patience` seconds before `now` (parked
  // or gone), and any a restarted clock saw later than `now`.
  void ForgetUnseen(double now, double patience);
  std::size_t size() const { return entries_.size(); }

private:
  struct Entry {
    int motion;
    double since;
    double seen;
    float phase;
  };
  std::unordered_map<const void*, Entry> entries_;
};

}  // namespace gloamrest::desktop
