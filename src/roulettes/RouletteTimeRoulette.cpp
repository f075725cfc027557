#include "roulettes/RouletteTimeRoulette.h"

#include "economy/StoredKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/scenedata/Registration.h"
#include "roulettes/NetworkTimeFetch.h"

namespace roulette {

TimeRoulette::TimeRoulette()
    : NtpCooldown(Storage{keys::RouletteSavedTime, true, 1.0, &TimeRoulette::GetNetworkTime}) {}

DateTime TimeRoulette::GetNetworkTime() { return NetworkTimeFetch::Ntp(); }

DateTime TimeRoulette::GetNistTime() { return NetworkTimeFetch::TimePage(); }

DateTime TimeRoulette::GetNistTime1() { return NetworkTimeFetch::Daytime(); }

const std::vector<std::string>& TimeRoulette::NtpServers() { return gloam::Application::settings().time.ntpServers; }

void TimeRoulette::Reflect(gloam::TypeBuilder<TimeRoulette>& t) { t.Method("Save", &TimeRoulette::Save); }

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::TimeRoulette, "roulette::TimeRoulette");
