/*
 * Spins the wheel and pays out when it stops. Roll takes the availability away and starts Spin,
 * which waits a random time and then sets isBorder. Update reads isRoll and isBorder to speed the
 * wheel up, slow it down and turn it. Spin and Brake both end in Stop, which resets that state and
 * then has the arrow pay.
 */
#include <gloamrest/roulettes/RouletteRoulette.h>

#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/RunningFlag.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/RouletteArrow.h>

namespace roulette {
namespace {

constexpr float kOpaque = 1.0f;
constexpr float kDimmed = 0.4f;
constexpr float kFirstPhaseMin = 2.0f;  // seconds of speeding up, drawn
constexpr float kFirstPhaseMax = 4.0f;
// From rest, 2 s of speeding up reaches about 6, and the top speed takes about 2.3 s. Braking for
// 2.5 s takes off about 5, so roughly 1 to 2 is left for Stop to set to zero.
constexpr float kBraking = 2.5f;  // seconds
constexpr float kTopSpeed = 7.0f;
constexpr float kSpeedUp = 3.0f;  // per second of game time
constexpr float kSlowDown = 2.0f;

using gloam::RunningFlag;

}  // namespace

gloam::Transform& roulette::cachedTransform() {
  if (!_cachedTransform) _cachedTransform = &transform();
  return *_cachedTransform;
}

void roulette::OnEnable() {
  ShowAvailability(isAvaliable ? kOpaque : kDimmed);
  // Closing the panel mid-spin ends the routine but leaves isRoll set, which
  // would refuse every later Roll and never pay; brake to a stop and pay instead.
  if (isRoll && !spinRunning_) StartRoutine(Brake());
}

void roulette::TurnOnAvailable() {
  isAvaliable = true;
  ShowAvailability(kOpaque);
}

void roulette::TurnOffAvailable() {
  isAvaliable = false;
  ShowAvailability(kDimmed);
}

void roulette::ShowAvailability(float alpha) {
  if (!colorButton) return;
  // The current colour is read first so that only its alpha changes.
  c = colorButton->color;
  c.a = alpha;
  colorButton->color = c;
}

void roulette::Roll() {
  // Refusing a Roll during a spin keeps to one routine, and so to one payout per spin.
  if (isRoll || !isAvaliable) return;
  isRoll = true;
  TurnOffAvailable();
  StartRoutine(Spin());
}

gloam::Routine roulette::Spin() {
  // OnEnable reads this flag to tell a spin still under way from one cut off, so both routines
  // hold it while they run.
  RunningFlag running(spinRunning_);
  co_await gloam::WaitForSeconds{gloam::Random::Range(kFirstPhaseMin, kFirstPhaseMax)};
  isBorder = true;
  co_await gloam::WaitForSeconds{kBraking};
  Stop();
}

// Leaves out the speeding-up phase: the remaining speed falls for 2.5 s, then Stop pays as after a
// full spin.
gloam::Routine roulette::Brake() {
  RunningFlag running(spinRunning_);
  isBorder = true;
  co_await gloam::WaitForSeconds{kBraking};
  Stop();
}

void roulette::Stop() {
  isRoll = false;
  isBorder = false;
  speed = 0;
  if (arrowScript) arrowScript->GiveCoins();
}

void roulette::Update() {
  if (!isRoll) return;
  const float dt = gloam::Time::deltaTime();
  // Above the top speed the slowing branch runs even before isBorder is set, so the speed hovers
  // around 7 until braking starts.
  if (speed <= kTopSpeed && !isBorder)
    speed += kSpeedUp * dt;
  else if (speed >= 0)
    speed -= kSlowDown * dt;
  // Per frame, not per second, as the wheel always turned.
  cachedTransform().Rotate({0, 0, speed});
}

void roulette::Reflect(gloam::TypeBuilder<roulette>& t) {
  t.Field("arrowScript", &roulette::arrowScript)
      .Field("isAvaliable", &roulette::isAvaliable)
      .Field("colorButton", &roulette::colorButton)
      .Method("Roll", &roulette::Roll)
      .Method("TurnOnAvailable", &roulette::TurnOnAvailable)
      .Method("TurnOffAvailable", &roulette::TurnOffAvailable)
      .Check([](const roulette& r) -> std::string {
        return r.arrowScript ? "" : "arrowScript: needs the pointer's roulette::arrow, which pays the prize";
      });
}

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::roulette, "roulette::roulette");
