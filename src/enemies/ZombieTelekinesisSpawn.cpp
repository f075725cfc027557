#include <gloamrest/enemies/ZombieTelekinesisSpawn.h>

#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include "match/MatchFactsRaise.h"

namespace other {

void ZombieTelekinesisSpawn::Start() {
  if (!zombieTelekinesis) {
    gloam::Log::Error(typeName() + " on '" + gameObject().path() + "': zombieTelekinesis is not set; it brings nothing");
    return;
  }
  StartRoutine(Spawn());
}

gloam::Routine ZombieTelekinesisSpawn::Spawn() {
  while (true) {
    co_await gloam::WaitForSeconds{static_cast<float>(gloam::Random::Range(yieldTimeMin, yieldTimeMax))};
    // While it is still about (holding, or dying after the kill cleared the
    // block) a new grab would block the hub with nothing left to tap.
    if (!EventManager::isAllBlock && !zombieTelekinesis->activeSelf()) {
      zombieTelekinesis->SetActive(true);
      gloamrest::facts::internal::TellSpawn(nullptr, zombieTelekinesis);
      co_await gloam::WaitForSeconds{kAnnounceDelay};
      // Dismissed (again, save-me) during the delay: announcing would hold the
      // player by a zombie that is not there.
      if (zombieTelekinesis->activeSelf()) {
        EventManager::StartZombieTelekinesis();
        if (gloamrest::facts::internal::Listening())
          gloamrest::facts::internal::Raise(gloamrest::facts::GrabStarted{zombieTelekinesis});
      }
    }
    co_await gloam::NextFrame{};
  }
}

void ZombieTelekinesisSpawn::Reflect(gloam::TypeBuilder<ZombieTelekinesisSpawn>& t) {
  t.Field("yieldTimeMin", &ZombieTelekinesisSpawn::yieldTimeMin)
      .Field("yieldTimeMax", &ZombieTelekinesisSpawn::yieldTimeMax)
      .Field("zombieTelekinesis", &ZombieTelekinesisSpawn::zombieTelekinesis)
      .Check([](const ZombieTelekinesisSpawn& s) -> std::string {
        return s.zombieTelekinesis ? std::string() : "zombieTelekinesis must name the telekinetic zombie's object";
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::ZombieTelekinesisSpawn, "other::ZombieTelekinesisSpawn");
