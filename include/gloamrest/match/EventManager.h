#pragma once

#include <array>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/match/Event.h>

namespace GUIScripts {
class SaveMe;
}

namespace other {

// The switchboard of a match. Static side: the seventeen events, their raisers
// and the block flag every frame-driven part consults (each thread's engine has
// its own). Instance side (on the scene object "Event Mgr"): the match flow.
class EventManager : public gloam::Component {
public:
  static inline thread_local Event KillZombieEvent;
  static inline thread_local Event GiveCoinsEvent;
  static inline thread_local Event BlockEvent;
  static inline thread_local Event BlockOffEvent;
  static inline thread_local Event DestroyZombieEvent;
  static inline thread_local Event DeathEvent;
  static inline thread_local Event AgainEvent;
  static inline thread_local Event HitEvent;
  static inline thread_local Event RecycleZombieEvent;
  static inline thread_local Event DanceEvent;
  static inline thread_local Event UseEnergyEvent;
  static inline thread_local Event SpearsEvent;
  static inline thread_local Event SaveMeEvent;
  static inline thread_local Event WindEvent;
  static inline thread_local Event HealEvent;
  static inline thread_local Event StartZombieTelekinesisEvent;
  static inline thread_local Event KillZombieTelekinesisEvent;

  static void KillZombie();
  static void GiveCoins();
  static void Block();
  static void BlockOff();
  static void DestroyZombie();
  // Guarded: the player dies once per life.
  static void Death();
  static void Again();
  static void Hit();
  static void RecycleZombie();
  static void Dance();
  static void UseEnergy();
  static void Spears();
  static void SaveMe();
  static void Wind();
  static void Heal();
  static void StartZombieTelekinesis();
  static void KillZombieTelekinesis();

  // True while the telekinetic zombie holds the player.
  static inline thread_local bool isAllBlock = false;
  // True while the shield is on.
  bool isBlock = false;

  // --- instance side: the match flow ---

  // The camera's controller: "DeathCam", "HitCam", "MoveToZombieTelekinesis".
  gloam::Animator* anim = nullptr;
  gloam::SceneObject* AgainButton = nullptr;
  gloam::SceneObject* ExitButton = nullptr;
  gloam::SceneObject* BackButton = nullptr;
  gloam::SceneObject* SaveMeButton = nullptr;
  gloam::SceneObject* PauseButton = nullptr;
  gloam::ui::Slider* hpBar = nullptr;
  gloam::SceneObject* ParticlesOld = nullptr;
  // Zombies read these two for their death particles.
  gloam::Texture* redTexture = nullptr;
  gloam::Texture* blackTexture = nullptr;
  gloam::Renderer* particles1 = nullptr;
  gloam::Renderer* particles2 = nullptr;
  GUIScripts::SaveMe* saveMe = nullptr;
  gloam::AudioSource* audioMusic = nullptr;

  // Button targets.
  void ButtonAgain();
  void GoToMenu();
  void SetPause(bool condition);
  // Reached through SaveMeEvent.
  void StartSaveMe();

  static void Reflect(gloam::TypeBuilder<EventManager>& t);

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  struct Subscription {
    Event& (*event)();  // the calling thread's event
    void (EventManager::*handler)();
  };
  // What the hub listens to, in subscription order.
  static const std::array<Subscription, 7> kSubscriptions;

  void RestoreFps();
  void RestoreEnergy();
  void RestoreVolume();
  void Resolution();
  void Effects();

  void BlockAll();
  void UnBlockAll();
  void StartBlock();
  void StartBlockOff();
  void StartHit();
  void StartDeath();

  gloam::Routine HitPause();
  gloam::Routine PauseAfterDeath();
};

}  // namespace other
