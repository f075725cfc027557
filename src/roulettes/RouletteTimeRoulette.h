#pragma once

#include <string>
#include <vector>

#include "platform/engine/scenedata/Reflection.h"
#include "roulettes/DateTime.h"
#include "roulettes/NtpCooldown.h"

namespace roulette {

// The wheel panel's NTP-gated cooldown: 1 hour, its end kept under
// "RouletteSavedTime" in SecurePrefs.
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

}  // namespace roulette
