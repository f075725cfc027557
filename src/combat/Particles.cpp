/*
 * Enlarges the particles' start size for kFlareTime when energy is used.
 */
#include <gloamrest/combat/Particles.h>

#include <string>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace other {

void Particles::Start() {
  // Fetched before subscribing, so the handler finds the particle system from the first event on.
  ps = GetComponent<gloam::ParticleSystem>();
  EventManager::UseEnergyEvent.Subscribe(Callback::Bind(this, &Particles::UseEnergy));
}

void Particles::OnDestroy() { EventManager::UseEnergyEvent.Unsubscribe(Callback::Bind(this, &Particles::UseEnergy)); }

void Particles::UseEnergy() {
  // An inactive object runs no routine: a flare now would never shrink back.
  if (!ps || !gameObject().activeInHierarchy()) return;
  ps->startSize = kFlareSize;
  StartRoutine(PauseUseEnergy());
}

// Restores the fixed normal size rather than the size found before the flare, so a flare begun
// during another cannot leave the particles large.
gloam::Routine Particles::PauseUseEnergy() {
  co_await gloam::WaitForSeconds{kFlareTime};
  ps->startSize = kNormalSize;
}

void Particles::Reflect(gloam::TypeBuilder<Particles>& t) {
  // Start looks the system up on this same object, so the check does too, instead of testing a
  // field.
  t.Check([](const Particles& p) -> std::string {
    return p.gameObject().GetComponent<gloam::ParticleSystem>()
               ? std::string()
               : "the energy particles' own object must carry a ParticleSystem";
  });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::Particles, "other::Particles");
