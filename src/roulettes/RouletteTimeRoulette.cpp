/*
 * Sets NtpCooldown up for the wheel with its own key and length, so it runs apart from the slot
 * strip's cooldown.
 */
#include <gloamrest/roulettes/RouletteTimeRoulette.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace roulette {

TimeRoulette::TimeRoulette() : NtpCooldown(Storage{keys::RouletteSavedTime, true, 1.0}) {}

void TimeRoulette::Reflect(gloam::TypeBuilder<TimeRoulette>& t) { t.Method("Save", &TimeRoulette::Save); }

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::TimeRoulette, "roulette::TimeRoulette");
