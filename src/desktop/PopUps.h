#pragma once

#include <string>
#include <vector>

#include "Happening.h"

namespace gloamrest::desktop {

// Short words that rise from where a kill, a boss's fall or a coin prize
// happened and fade away.
class PopUps {
public:
  enum class Tone { Kill, Boss, Coins };
  struct PopUp {
    std::string text;
    gloam::Vector3 at;  // as Happening::at
    bool onScreen;
    Tone tone;
    double born;
  };
  // How a pop-up looks `age` seconds after it appeared.
  struct Look {
    float rise;   // in screen heights, upwards
    float alpha;  // 0..1
    float scale;  // of its text size
  };
  static constexpr double kLife = 1.2;
  static constexpr std::size_t kMost = 24;  // a crowd killed at once stays readable

  // Adds the pop-up a happening shows, if it shows one.
  void Add(const Happening& happening, double now);
  // Drops those that have faded (or that a restarted clock left in the future).
  void Age(double now);
  const std::vector<PopUp>& live() const { return live_; }
  static Look LookAt(double age);
  // Where a word of `letters` at `size` pixels, wanted centred at `at`, is
  // drawn so that it shows whole: a kill at a wall beyond the side of a
  // narrow window is told at its edge.
  static gloam::Vector2 OnScreen(gloam::Vector2 at, std::size_t letters, float size, float width, float height);

private:
  std::vector<PopUp> live_;
};

}  // namespace gloamrest::desktop
