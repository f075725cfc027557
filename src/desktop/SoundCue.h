#pragma once

namespace gloamrest::desktop {

// The window's own short sounds, each answering something that happened.
enum class SoundCue { Swipe, Knock, Kill, HitTaken, BossTap, Coin, Pickup };
inline constexpr int kSoundCueCount = 7;

}  // namespace gloamrest::desktop
