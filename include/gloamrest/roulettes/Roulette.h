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

// The slot strip's window: runs a spin (speed up, slow down, stop), chooses
// which item enters the strip next and remembers the item resting in the window.
class Roulette : public gloam::Component {
public:
  enum class Chance : std::int32_t { Default = 0, Rare = 1 };

  // One entry of `items`: a picture template with an Item and a 2D shape.
  struct ItemSet {
    const gloam::Template* template_ = nullptr;  // "template" in scene data
    Chance chance = Chance::Default;
    static void Reflect(gloam::TypeBuilder<ItemSet>& t);
  };

  static inline thread_local other::Event WinEvent;
  static inline thread_local other::Event StartedEvent;
  static inline thread_local other::Event RecycleItemsEvent;

  std::int32_t maxSpeed = 0;
  std::int32_t minTime = 0;
  static inline thread_local float speed = 0;  // shared by every item; 0 at rest
  std::vector<ItemSet> items;
  gloam::SceneObject* pointOfStart = nullptr;

private:
  const gloam::Template* objectToSpawn = nullptr;
  bool isPlay = false;
  bool isSpeedUp = false;
  std::string selectedItem;

public:
  gloam::CallbackList Win;
  gloam::CallbackList Started;

  // Starts a spin unless one is running.
  void Play();
  // The prize's template name.
  std::string GetWinnerItem() const;
  // Puts a copy of the prize in the window.
  void ShowWinnerItem();
  // Empties the strip.
  void RecycleAllItems();
  void GenerateNewItem();

  bool IsPlaying() const { return isPlay; }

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
