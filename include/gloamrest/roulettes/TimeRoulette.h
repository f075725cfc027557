#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/roulettes/NtpCooldown.h>

/// Gates the slot-strip roulette: a 2-hour cooldown whose end is kept under "timeRoulette" in the
/// preference store and measured on the NTP clock. Not in the built-in menu's data: RouletteManager
/// makes one the engine shares when the scene has none.
class TimeRoulette : public NtpCooldown {
public:
  /// The 2-hour cooldown under "timeRoulette".
  TimeRoulette();
  /// Scene data: the bindable Save.
  static void Reflect(gloam::TypeBuilder<TimeRoulette>& t);
};
