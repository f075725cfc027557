/*
 * Sets NtpCooldown up for the slot strip, with the plain preference store and a length of two
 * hours.
 */
#include <gloamrest/roulettes/TimeRoulette.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/scenedata/Registration.h>

TimeRoulette::TimeRoulette() : NtpCooldown(Storage{keys::TimeRoulette, false, 2.0}) {}

void TimeRoulette::Reflect(gloam::TypeBuilder<TimeRoulette>& t) { t.Method("Save", &TimeRoulette::Save); }

GLOAM_REGISTER_COMPONENT(TimeRoulette, "TimeRoulette");
