/*
 * Keeps the player's health in statics, shows it on the scene's hpBar slider and switches the
 * telekinesis camera. Start fills the health and subscribes to the events, damage goes through
 * RemoveHp, and the save-me, again and heal events all lead to Restore. The events outlive the
 * component, so OnDestroy has to undo every subscription made in Start.
 */
#include <gloamrest/match/PlayerController.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>
#include "match/MatchFactsRaise.h"
#include "platform/engine/core/ThreadStatics.h"

namespace AI {

using other::Callback;
using other::EventManager;

namespace {
void FreshHealth() {
  PlayerController::Hp = 1.0f;
  PlayerController::isDead = false;
  PlayerController::hpSlider = nullptr;
}
// Initialised for its side effect, handing FreshHealth to ThreadStatics; nothing here reads the
// flag itself.
[[maybe_unused]] const bool kHealthIsPerThread = gloam::ThreadStatics::Register(&FreshHealth);
}  // namespace

// Health is not clamped and isDead is not set here: 0.2 less 0.5 leaves about -0.3, which also
// goes to the slider.
void PlayerController::RemoveHp(float count) {
  Hp -= count;
  if (hpSlider) hpSlider->SetValue(Hp);
}

void PlayerController::Restore() {
  Hp = 1;
  if (hpSlider) hpSlider->SetValue(1);
  isDead = false;
  gloamrest::facts::internal::ForgetFatalBlow();
}

void PlayerController::Start() {
  Hp = 1;
  isDead = false;

  // A scene without hpBar leaves the pointer null, which RemoveHp and Restore allow for.
  gloam::SceneObject* bar = gloam::Engine::Current().Find("hpBar");
  hpSlider = bar ? bar->GetComponent<gloam::ui::Slider>() : nullptr;

  EventManager::SaveMeEvent.Subscribe(Callback::Static(&PlayerController::Restore));
  EventManager::AgainEvent.Subscribe(Callback::Static(&PlayerController::Restore));
  EventManager::HealEvent.Subscribe(Callback::Static(&PlayerController::Restore));
  EventManager::StartZombieTelekinesisEvent.Subscribe(Callback::Bind(this, &PlayerController::GrabByZombieTelekinesis));
  EventManager::KillZombieTelekinesisEvent.Subscribe(
      Callback::Bind(this, &PlayerController::SetDefaultCameraFromTelekinesis));
}

// Each callback must name the same target and method as in Start to match its subscription. The
// bar is dropped only if it is this scene's, since another scene's Start may already have put its
// own there.
void PlayerController::OnDestroy() {
  EventManager::SaveMeEvent.Unsubscribe(Callback::Static(&PlayerController::Restore));
  EventManager::AgainEvent.Unsubscribe(Callback::Static(&PlayerController::Restore));
  EventManager::HealEvent.Unsubscribe(Callback::Static(&PlayerController::Restore));
  EventManager::StartZombieTelekinesisEvent.Unsubscribe(
      Callback::Bind(this, &PlayerController::GrabByZombieTelekinesis));
  EventManager::KillZombieTelekinesisEvent.Unsubscribe(
      Callback::Bind(this, &PlayerController::SetDefaultCameraFromTelekinesis));

  // The bar goes with this scene; a static left pointing at it would dangle.
  if (hpSlider && hpSlider->gameObject().scene() == gameObject().scene()) hpSlider = nullptr;
}

void PlayerController::GrabByZombieTelekinesis() {
  if (animatorCamera) animatorCamera->SetBool("MoveToZombieTelekinesis", true);
}

void PlayerController::SetDefaultCameraFromTelekinesis() {
  if (animatorCamera) animatorCamera->SetBool("MoveToZombieTelekinesis", false);
}

void PlayerController::Reflect(gloam::TypeBuilder<PlayerController>& t) {
  t.Field("animatorCamera", &PlayerController::animatorCamera).Check([](const PlayerController& p) -> std::string {
    return p.animatorCamera ? std::string() : "animatorCamera must name the camera's animation controller";
  });
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::PlayerController, "AI::PlayerController");
