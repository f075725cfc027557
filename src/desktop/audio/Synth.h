#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "SoundCue.h"

namespace gloamrest::desktop {

// A sound made in code: signed 16-bit stereo frames, interleaved.
struct Wave {
  std::vector<std::int16_t> samples;
  float seconds = 0;
};

// The window's own sound for a clip name of the scenes, made at `rate` frames
// per second: a loop per music track ("menuMusic1".., "levelTheme"), the
// zombie groan, and for any other name a short chime whose pitch the name sets.
Wave SynthesiseClip(std::string_view clipName, int rate);

// The short sound of a cue: a whoosh for a swipe, a thud for a knock, a
// splat for a kill, a dull blow for a hit taken, a knock on wood for a boss
// tap, a bright ping for coins, a rising chime for a pickup.
Wave SynthesiseCue(SoundCue cue, int rate);

}  // namespace gloamrest::desktop
