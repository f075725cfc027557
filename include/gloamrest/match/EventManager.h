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

/// The switchboard of a match. Static side: the seventeen events, their raisers
/// and the block flag every frame-driven part consults. Instance side (on the
/// scene object "Event Mgr" of every game scene): the match flow around death,
/// again, save-me and pause, and the settings applied when the scene starts:
/// on creation the target frame rate from "fps" (60 when absent or 0); at its
/// first step the energy's texture, the stored volumes, the stored resolution
/// ("WxH"; any other text applies nothing) and the effects switch.
///
/// The events belong to the calling thread and outlive its engines: every
/// component leaves them when destroyed, so a host may subscribe once and
/// listen across engines (and must unsubscribe what it subscribed). A host
/// listens with `EventManager::DeathEvent.Subscribe(other::Callback::Static(&f))`;
/// the raisers are for the game's own parts and tests.
class EventManager : public gloam::Component {
public:
  /// A zombie's death sequence has ended (plain, jumping or boss); the score counts it.
  static inline thread_local Event KillZombieEvent;
  /// A felled boss pays: the match's Coins add one or two coins.
  static inline thread_local Event GiveCoinsEvent;
  /// The shield went up: zombies' attacks do nothing until BlockOffEvent.
  static inline thread_local Event BlockEvent;
  /// The shield went down.
  static inline thread_local Event BlockOffEvent;
  /// The hand skill: every zombie on the field is flung away (bosses felled).
  static inline thread_local Event DestroyZombieEvent;
  /// The player died (once per life): the score stops, the death camera runs
  /// and a second later the end-of-life buttons show and the time scale goes to 0.
  static inline thread_local Event DeathEvent;
  /// "Again" was pressed: health back to full, the telekinetic zombie dismissed.
  static inline thread_local Event AgainEvent;
  /// A zombie hit the player: the blood overlay flashes, the camera shakes.
  static inline thread_local Event HitEvent;
  /// Every zombie on the field goes back to the pool (after again or a save-me).
  static inline thread_local Event RecycleZombieEvent;
  /// The dance button: zombies stop and dance.
  static inline thread_local Event DanceEvent;
  /// The player spent energy (a swipe, a felled boss): the energy particles flare.
  static inline thread_local Event UseEnergyEvent;
  /// The spears skill: every zombie is felled where it stands.
  static inline thread_local Event SpearsEvent;
  /// A save-me was spent: health back to full, the match resumes at time scale 1.
  static inline thread_local Event SaveMeEvent;
  /// The wind skill: zombies are blown back.
  static inline thread_local Event WindEvent;
  /// A health pickup was tapped: health back to full.
  static inline thread_local Event HealEvent;
  /// The telekinetic zombie grabbed the player: isAllBlock goes true, the
  /// other zombies leave the field, the camera turns to it.
  static inline thread_local Event StartZombieTelekinesisEvent;
  /// Taps freed the player: isAllBlock goes false, the telekinetic zombie dies.
  static inline thread_local Event KillZombieTelekinesisEvent;

  /// Raises KillZombieEvent.
  static void KillZombie();
  /// Raises GiveCoinsEvent.
  static void GiveCoins();
  /// Raises BlockEvent.
  static void Block();
  /// Raises BlockOffEvent.
  static void BlockOff();
  /// Raises DestroyZombieEvent.
  static void DestroyZombie();
  /// Raises DeathEvent once per life: does nothing while
  /// AI::PlayerController::isDead is already true (the attackers call it every
  /// step once health is gone), and nothing at all, not even the flag, while
  /// DeathEvent has no subscriber. Otherwise sets isDead, then raises.
  static void Death();
  /// Raises AgainEvent.
  static void Again();
  /// Raises HitEvent.
  static void Hit();
  /// Raises RecycleZombieEvent.
  static void RecycleZombie();
  /// Raises DanceEvent.
  static void Dance();
  /// Raises UseEnergyEvent.
  static void UseEnergy();
  /// Raises SpearsEvent.
  static void Spears();
  /// Raises SaveMeEvent.
  static void SaveMe();
  /// Raises WindEvent.
  static void Wind();
  /// Raises HealEvent.
  static void Heal();
  /// Raises StartZombieTelekinesisEvent.
  static void StartZombieTelekinesis();
  /// Raises KillZombieTelekinesisEvent.
  static void KillZombieTelekinesis();

  /// True while the telekinetic zombie holds the player: zombies freeze and
  /// the spawners skip their spawns; taps on it count only then. Belongs to the thread's engine: false again when a hub starts
  /// and when the outermost engine of the thread is destroyed.
  static inline thread_local bool isAllBlock = false;
  /// True while the shield is on (between BlockEvent and BlockOffEvent).
  bool isBlock = false;

  // --- instance side: the match flow ---
  // Every field is required by scene data (the load names the missing ones);
  // a hub made in code may leave some null, and each use then skips it.

  /// The camera's controller: bools "DeathCam", "HitCam", "MoveToZombieTelekinesis".
  gloam::Animator* anim = nullptr;
  /// End-of-life buttons, shown a second after a death ("Canvas/AgainButton"...).
  gloam::SceneObject* AgainButton = nullptr;  ///< "again"
  gloam::SceneObject* ExitButton = nullptr;  ///< back to the menu, saving the score
  gloam::SceneObject* BackButton = nullptr;  ///< back to the menu (never shown by the hub)
  /// Shown after a death only while the save-me stock holds at least one.
  gloam::SceneObject* SaveMeButton = nullptr;
  /// Hidden after a death, shown again by again and save-me.
  gloam::SceneObject* PauseButton = nullptr;
  /// The health bar, set back to 1 by ButtonAgain.
  gloam::ui::Slider* hpBar = nullptr;
  /// Hidden at start when effects are off.
  gloam::SceneObject* ParticlesOld = nullptr;
  /// Zombies read these two for their death particles; the energy particles
  /// take one of them at start when the selected energy is Red or Black.
  gloam::Texture* redTexture = nullptr;  ///< the Red energy's
  gloam::Texture* blackTexture = nullptr;  ///< the Black energy's
  /// The energy particles' renderers ("Energy/Particles1" and "Energy/Particles2").
  gloam::Renderer* particles1 = nullptr;  ///< the first layer
  gloam::Renderer* particles2 = nullptr;  ///< the second layer
  /// The save-me stock ("Save Mgr").
  GUIScripts::SaveMe* saveMe = nullptr;
  /// The level music, given the stored music volume at start.
  gloam::AudioSource* audioMusic = nullptr;

  /// The "again" button: raises AgainEvent, hides the end-of-life buttons and
  /// shows the pause button, refills the bar, resets the camera, raises
  /// RecycleZombieEvent, time scale back to 1 and ends its own routines.
  void ButtonAgain();
  /// Time scale back to 1, then loads the menu (build index 0). Outside a frame
  /// the load is immediate and destroys this component.
  void GoToMenu();
  /// The pause button: time scale 0 (true) or 1 (false).
  void SetPause(bool condition);
  /// Reached through SaveMeEvent: shows the pause button, resets the camera,
  /// time scale back to 1 and ends the routine that would show the
  /// end-of-life buttons.
  void StartSaveMe();

  /// Scene data: the fields above and the bindable calls ButtonAgain,
  /// GoToMenu, SetPause(bool) and StartSaveMe. A load fails (SceneLoadError)
  /// naming every field left unset.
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
