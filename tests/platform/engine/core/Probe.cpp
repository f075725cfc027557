/*
 * Holds the journal's storage and binds the probe's fields and methods to the names scene text
 * uses. The registration at the end enters the type under its scene name.
 */
#include "platform/engine/core/Probe.h"

#include <gloamrest/engine/scenedata/Registration.h>

namespace probe {

// The static list is built on first use and outlives each engine, so tests have to clear it
// themselves.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void Entry::Reflect(gloam::TypeBuilder<Entry>& t) { t.Field("label", &Entry::label).Field("weight", &Entry::weight); }

void Probe::Reflect(gloam::TypeBuilder<Probe>& t) {
  t.Field("label", &Probe::label)
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("flag", &Probe::flag)
      .Field("offset", &Probe::offset)
      .Field("target", &Probe::target)
      .Field("peer", &Probe::peer)
      .Field("prefab", &Probe::prefab)
      .Field("clip", &Probe::clip)
      .Field("weights", &Probe::weights)
      .Field("entries", &Probe::entries)
      .Field("onClick", &Probe::onClick)
      .Method("Ping", &Probe::Ping)
      .Method("Add", &Probe::Add)
      .Method("Say", &Probe::Say)
      .Method("Fail", &Probe::Fail)
      .Check([](const Probe& p) { return p.count < 0 ? std::string("count must not be negative") : std::string(); });
}

}  // namespace probe

// Scene text and log messages use "test::Probe", not the C++ name.
GLOAM_REGISTER_COMPONENT(probe::Probe, "test::Probe");
