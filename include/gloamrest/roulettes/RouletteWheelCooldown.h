#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace roulette {

class roulette;
class TimeRoulette;

/// Gates the coin wheel by its NTP cooldown (on "Canvas/Wheel"). Scene data cannot make a call
/// depend on a check, so the panel's widgets call this instead: opening the panel checks, the roll
/// button checks, spins and starts a new cooldown.
class WheelCooldown : public gloam::Component {
public:
  /// The wheel (scene data; required).
  roulette* wheel = nullptr;
  /// The wheel's cooldown (scene data; required).
  TimeRoulette* timer = nullptr;
  /// The countdown ("h:m:s") while a cooldown runs; emptied when it is over (scene data; optional).
  gloam::ui::Text* timeLeft = nullptr;

  /// Asks the timer (an NTP fetch): the wheel becomes available when the cooldown is over, else
  /// unavailable and the countdown shows. A failed fetch throws gloam::NetworkError out of the call
  /// and changes nothing; a stored end that is not a date-time throws StoredDateTimeError.
  void Check();
  /// Check, then, when the wheel is available and still, roll it and start a cooldown.
  void Spin();

  /// Scene data: the fields above and the bindable Check and Spin; a load fails (SceneLoadError)
  /// without wheel or timer.
  static void Reflect(gloam::TypeBuilder<WheelCooldown>& t);

protected:
  void Update() override;

private:
  bool counting_ = false;
};

}  // namespace roulette
