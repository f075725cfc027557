#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/roulettes/NtpCooldown.h>

// Gates the slot-strip roulette: a 2-hour cooldown whose end is kept under
// "timeRoulette" in the preference store and measured on the NTP clock.
class TimeRoulette : public NtpCooldown {
public:
  TimeRoulette();
  static void Reflect(gloam::TypeBuilder<TimeRoulette>& t);
};
