#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace roulette {

class roulette;
class TimeRoulette;

// Gates the coin wheel by its NTP cooldown. Scene data cannot make a call
// depend on a check, so the panel's widgets call this instead: opening the
// panel checks, the roll button checks, spins and starts a new cooldown.
class WheelCooldown : public gloam::Component {
public:
  roulette* wheel = nullptr;
  TimeRoulette* timer = nullptr;
  gloam::ui::Text* timeLeft = nullptr;  // the countdown while a cooldown runs

  // Asks the timer (an NTP fetch): the wheel becomes available when the
  // cooldown is over, else unavailable and the countdown shows. A failed
  // fetch ends the call and changes nothing.
  void Check();
  // Check, then, when the wheel is available, roll it and start a cooldown.
  void Spin();

  static void Reflect(gloam::TypeBuilder<WheelCooldown>& t);

protected:
  void Update() override;

private:
  bool counting_ = false;
};

}  // namespace roulette
