#pragma once

#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/roulettes/NtpCooldown.h>

namespace roulette {

/// The wheel panel's NTP-gated cooldown (on "Canvas/Wheel", asked by roulette::WheelCooldown): 1
/// hour, its end kept under "RouletteSavedTime" in SecurePrefs.
class TimeRoulette : public NtpCooldown {
public:
  /// The 1-hour cooldown under "RouletteSavedTime".
  TimeRoulette();
  /// Scene data: the bindable Save.
  static void Reflect(gloam::TypeBuilder<TimeRoulette>& t);
};

}  // namespace roulette
