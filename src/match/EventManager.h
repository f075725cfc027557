#pragma once

#include "match/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace other {

// The switchboard of a match. Static side: the seventeen process-wide events,
// their raisers and the block flag every frame-driven part consults.
// Instance side (on the scene object "Event Mgr"): the match flow.
class EventManager : public gloam::Component {
public:
  static inline Event KillZombieEvent;
  static inline Event GiveCoinsEvent;
  static inline Event BlockEvent;
  static inline Event BlockOffEvent;
  static inline Event DestroyZombieEvent;
  static inline Event DeathEvent;
  static inline Event AgainEvent;
  static inline Event HitEvent;
  static inline Event RecycleZombieEvent;
  static inline Event DanceEvent;
  static inline Event UseEnergyEvent;
  static inline Event SpearsEvent;
  static inline Event SaveMeEvent;
  static inline Event WindEvent;
  static inline Event HealEvent;
  static inline Event StartZombieTelekinesisEvent;
  static inline Event KillZombieTelekinesisEvent;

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
  static inline bool isAllBlock = false;
  // True while the shield is on.
  bool isBlock = false;

  // --- instance side: the match flow (fields, operations and handlers) ---
};

}  // namespace other
