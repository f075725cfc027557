#pragma once

#include <string>
#include <vector>

#include "platform/engine/scenedata/Reflection.h"
#include "roulettes/DateTime.h"
#include "roulettes/NtpCooldown.h"

// Gates the slot-strip roulette: a 2-hour cooldown whose end is kept under
// "timeRoulette" in the preference store and measured on the NTP clock.
class TimeRoulette : public NtpCooldown {
public:
  TimeRoulette();

  // NTP time, UTC; throws gloam::NetworkError when the exchange fails.
  static DateTime GetNetworkTime();
  // The HTTP time page, local time; the minimum date-time on failure.
  static DateTime GetNistTime();
  // The daytime service, local time; the minimum date-time on failure.
  static DateTime GetNistTime1();
  // The NTP host names in order of preference (a setting); only the first is asked.
  static const std::vector<std::string>& NtpServers();

  static void Reflect(gloam::TypeBuilder<TimeRoulette>& t);
};
