#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/roulettes/NtpCooldown.h>

namespace roulette {

// The wheel panel's NTP-gated cooldown: 1 hour, its end kept under
// "RouletteSavedTime" in SecurePrefs.
class TimeRoulette : public NtpCooldown {
public:
  TimeRoulette();
  static void Reflect(gloam::TypeBuilder<TimeRoulette>& t);
};

}  // namespace roulette
