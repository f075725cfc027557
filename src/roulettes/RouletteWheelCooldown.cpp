/*
 * Ties the wheel to its cooldown: Check switches the wheel on or off by the timer, Spin checks
 * again before it rolls and saves the next end, and Update shows the time left while counting_ is
 * set. The wheel and timer are used without a null test, so both must be assigned.
 */
#include <gloamrest/roulettes/RouletteWheelCooldown.h>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/RouletteRoulette.h>
#include <gloamrest/roulettes/RouletteTimeRoulette.h>

namespace roulette {

void WheelCooldown::Check() {
  // Asked before anything is changed, so a throw leaves the wheel, label and counting_ as they
  // were and ends Spin before it rolls.
  const bool over = timer->IsCanContinue();  // throws when the fetch fails
  counting_ = !over;
  if (over) {
    wheel->TurnOnAvailable();
    if (timeLeft) timeLeft->text.clear();
  } else {
    wheel->TurnOffAvailable();
  }
}

void WheelCooldown::Spin() {
  Check();
  // Check can make the wheel available in the middle of a spin. Roll would ignore that call, but
  // Save would still restart the cooldown, so IsRoll is tested here too.
  if (!wheel->isAvaliable || wheel->IsRoll()) return;
  wheel->Roll();
  timer->Save();
  counting_ = true;
}

void WheelCooldown::Update() {
  if (!counting_ || !timeLeft) return;
  const auto left = timer->TimeLeft();
  timeLeft->text = left.value_or(std::string());
  if (!left) counting_ = false;  // over: the next check makes the wheel available
}

void WheelCooldown::Reflect(gloam::TypeBuilder<WheelCooldown>& t) {
  t.Field("wheel", &WheelCooldown::wheel)
      .Field("timer", &WheelCooldown::timer)
      .Field("timeLeft", &WheelCooldown::timeLeft)
      .Method("Check", &WheelCooldown::Check)
      .Method("Spin", &WheelCooldown::Spin)
      .Check([](const WheelCooldown& w) -> std::string {
        if (!w.wheel) return "wheel: needs the wheel's roulette::roulette";
        if (!w.timer) return "timer: needs the wheel's roulette::TimeRoulette";
        return "";
      });
}

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::WheelCooldown, "roulette::WheelCooldown");
