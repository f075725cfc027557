/*
 * Flashes the blood overlay twice for each hit event received between Start and OnDestroy.
 */
#include <gloamrest/combat/Blood.h>

#include <string>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace GUIScripts {

using other::Callback;
using other::EventManager;

void Blood::Start() { EventManager::HitEvent.Subscribe(Callback::Bind(this, &Blood::Hit)); }

// Must bind the same object and method as Start, so that the event keeps no callback to a
// destroyed component.
void Blood::OnDestroy() { EventManager::HitEvent.Unsubscribe(Callback::Bind(this, &Blood::Hit)); }

void Blood::Hit() {
  // An inactive object runs no routine (and the engine would log each try).
  if (!image || !gameObject().activeInHierarchy()) return;
  StartRoutine(StartBlood());
}

// On, off, on, off, one kStep apart: the overlay ends disabled after three steps.
gloam::Routine Blood::StartBlood() {
  image->SetEnabled(true);
  co_await gloam::WaitForSeconds{kStep};
  image->SetEnabled(false);
  co_await gloam::WaitForSeconds{kStep};
  image->SetEnabled(true);
  co_await gloam::WaitForSeconds{kStep};
  image->SetEnabled(false);
}

void Blood::Reflect(gloam::TypeBuilder<Blood>& t) {
  t.Field("image", &Blood::image).Check([](const Blood& b) -> std::string {
    return b.image ? std::string() : "image must name the blood overlay (UI::Image)";
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::Blood, "GUIScripts::Blood");
