#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/match/Event.h>

namespace gloam {
class Collider2D;
}

/// The slot strip's window: runs a spin (speed up, slow down, stop), chooses which item enters the
/// strip next and remembers the item resting in the window. In the built-in menu on
/// "Canvas/Roulette/Strip", whose Win list shows the prize; the shop pays it on WinEvent.
class Roulette : public gloam::Component {
public:
  /// How an item set is drawn: a drawn Rare set keeps its place one time in 25, otherwise another
  /// set stands in for it.
  enum class Chance : std::int32_t { Default = 0, Rare = 1 };

  /// One entry of `items`: a picture template with an Item and a 2D shape.
  struct ItemSet {
    /// The prize's picture; its name is the prize's name ("template" in scene data).
    const gloam::Template* template_ = nullptr;
    /// 0 Default, 1 Rare; any other value fails the load.
    Chance chance = Chance::Default;
    /// Scene data: "template" and "chance".
    static void Reflect(gloam::TypeBuilder<ItemSet>& t);
  };

  /// Raised after Win when a spin has stopped (also when a spin cut short by a deactivation brakes
  /// to a stop on the next activation). The three events belong to the thread, like the hub's:
  /// subscribers leave them when destroyed.
  static inline thread_local other::Event WinEvent;
  /// Raised after Started when a spin begins.
  static inline thread_local other::Event StartedEvent;
  /// Raised by RecycleAllItems: every item on the strip goes back to the pool.
  static inline thread_local other::Event RecycleItemsEvent;

  /// The top speed of a spin in speed units (an item moves 100 world units a second per unit); the
  /// speed ramps by 2 units a second of game time both ways.
  std::int32_t maxSpeed = 0;
  /// The spin speeds up for minTime, minTime + 1 or minTime + 2 seconds of game time, drawn.
  std::int32_t minTime = 0;
  /// The strip's speed, shared by every item; 0 at rest. Belongs to the thread's engine: 0 again at
  /// each strip's start and when the outermost engine of the thread is destroyed.
  static inline thread_local float speed = 0;
  /// The prizes the strip draws from: at least one, each with a template, and a Rare set needs
  /// another beside it (else the load fails).
  std::vector<ItemSet> items;
  /// The object new items appear under (required).
  gloam::SceneObject* pointOfStart = nullptr;

private:
  const gloam::Template* objectToSpawn = nullptr;
  bool isPlay = false;
  bool isSpeedUp = false;
  std::string selectedItem;

public:
  /// Bound calls run when a spin has stopped, before WinEvent (scene data "Win").
  gloam::CallbackList Win;
  /// Bound calls run when a spin begins, before StartedEvent (scene data "Started").
  gloam::CallbackList Started;

  /// Starts a spin unless one is running (a call meanwhile does nothing).
  void Play();
  /// The prize's template name: the name of the item last resting in the window without its
  /// "(Clone)" suffix; empty before any item reached it.
  std::string GetWinnerItem() const;
  /// Puts a copy of the prize in the window and logs "Winner item is: ..."; a name no item set has
  /// puts nothing.
  void ShowWinnerItem();
  /// Empties the strip: raises RecycleItemsEvent and parks every clone of the item templates.
  void RecycleAllItems();
  /// Draws an item set and puts a clone of it at pointOfStart (nothing with no items); runs each
  /// time an item clears the entry StartPoint.
  void GenerateNewItem();

  /// True from Play until the spin has stopped and paid.
  bool IsPlaying() const { return isPlay; }

  /// Scene data: the fields above and the bindable calls Play, ShowWinnerItem, RecycleAllItems and
  /// GenerateNewItem; a load fails (SceneLoadError) on the item set rules above or without
  /// pointOfStart.
  static void Reflect(gloam::TypeBuilder<Roulette>& t);

protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerStay2D(gloam::Collider2D& other) override;

private:
  gloam::Routine Spin();
  gloam::Routine Brake();
  void TryChance(Chance chance, int index);
  gloam::SceneObject* SpawnAtOrigin(const gloam::Template& prefab, gloam::SceneObject* parent);

  bool spinRunning_ = false;  // the spin routine is alive (deactivation ends it)
};
