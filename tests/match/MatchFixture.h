/*
 * Builds a small game scene on an in-memory engine and gives tests of the match hub a common way
 * to drive and watch it. A test derived from MatchTest starts with the shared statics reset and a
 * new engine, stores what settings it needs, calls LoadMatch, which also runs the first frame, and
 * then moves time on with Run. The hub's events are static, so AllEvents can list them with no
 * engine at hand, and both TotalSubscriptions and EventRecorder are built on that list.
 */
#pragma once

// A small game scene for the match core, and a recorder of hub events.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/economy/SaveMe.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>

namespace matchtest {

// Every field of the hub set, the buttons wired as a game scene wires them.
inline constexpr const char* kMatchScene = R"({
  "assets": {"textures": ["energyBlue", "energyRed", "energyBlack"]},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Animator"}]},
    {"name": "Event Mgr", "components": [{"type": "other::EventManager", "fields": {
      "anim": "Main Camera",
      "AgainButton": "Canvas/AgainButton", "ExitButton": "Canvas/ExitButton",
      "BackButton": "Canvas/BackButton", "SaveMeButton": "Canvas/SaveMeButton",
      "PauseButton": "Canvas/PauseButton", "hpBar": "Canvas/hpBar",
      "ParticlesOld": "ParticlesOld", "redTexture": "energyRed", "blackTexture": "energyBlack",
      "particles1": "Energy/Particles1", "particles2": "Energy/Particles2",
      "saveMe": "Save Mgr", "audioMusic": "Music"}}]},
    {"name": "Player", "components": [{"type": "AI::PlayerController", "fields": {"animatorCamera": "Main Camera"}}]},
    {"name": "Save Mgr", "components": [{"type": "GUIScripts::SaveMe"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "fields": {"volume": 0.5}}]},
    {"name": "ParticlesOld"},
    {"name": "Energy", "children": [
      {"name": "Particles1", "components": [{"type": "Renderer", "fields": {"material": {"mainTexture": "energyBlue"}}}]},
      {"name": "Particles2", "components": [{"type": "Renderer", "fields": {"material": {"mainTexture": "energyBlue"}}}]}]},
    {"name": "Canvas", "children": [
      {"name": "hpBar", "components": [{"type": "UI::Slider", "fields": {"value": 1}}]},
      {"name": "PauseButton", "components": [{"type": "UI::Button", "fields": {"onClick": [
        {"target": "Event Mgr", "component": "other::EventManager", "method": "SetPause", "argument": true}]}}]},
      {"name": "AgainButton", "active": false, "components": [{"type": "UI::Button", "fields": {"onClick": [
        {"target": "Event Mgr", "component": "other::EventManager", "method": "ButtonAgain"}]}}]},
      {"name": "ExitButton", "active": false, "components": [{"type": "UI::Button", "fields": {"onClick": [
        {"target": "Event Mgr", "component": "other::EventManager", "method": "GoToMenu"}]}}]},
      {"name": "BackButton"},
      {"name": "SaveMeButton", "active": false, "components": [{"type": "UI::Button", "fields": {"onClick": [
        {"target": "Save Mgr", "component": "GUIScripts::SaveMe", "method": "StartSaveMe"},
        {"target": "Save Mgr", "component": "GUIScripts::SaveMe", "method": "Save"},
        {"target": "Canvas/AgainButton", "component": "GameObject", "method": "SetActive", "argument": false},
        {"target": "Canvas/ExitButton", "component": "GameObject", "method": "SetActive", "argument": false},
        {"target": "Canvas/SaveMeButton", "component": "GameObject", "method": "SetActive", "argument": false}]}}]}]}
  ]})";

// The statics the match core shares, back to a fresh process's values.
inline void ResetMatchStatics() {
  // Statics outlive an engine, so without these lines a blocked hub or a dead player left by one
  // test would be the starting state of the next.
  other::EventManager::isAllBlock = false;
  AI::PlayerController::Hp = 1;
  AI::PlayerController::isDead = false;
  // This is a raw pointer into a scene, so it is cleared rather than left holding the address of a
  // bar from an earlier test's scene.
  AI::PlayerController::hpSlider = nullptr;
  other::LevelManager::effects = true;
  other::LevelManager::nameEnergy.reset();
}

// Pairs an event object with the function that raises it, so a test can choose an event by name,
// count its subscribers or raise it from a loop.
struct NamedEvent {
  const char* name;
  other::Event* event;
  void (*raise)();
};

// All seventeen events with their raisers, in declaration order (the calling
// thread's events).
inline std::array<NamedEvent, 17> AllEvents() {
  using E = other::EventManager;
  // The outer braces are for std::array and the inner ones for the array it wraps. The size must
  // match the list: an extra entry does not compile, while a missing one would leave a null event
  // that TotalSubscriptions would dereference.
  return {{
      {"KillZombie", &E::KillZombieEvent, &E::KillZombie},
      {"GiveCoins", &E::GiveCoinsEvent, &E::GiveCoins},
      {"Block", &E::BlockEvent, &E::Block},
      {"BlockOff", &E::BlockOffEvent, &E::BlockOff},
      {"DestroyZombie", &E::DestroyZombieEvent, &E::DestroyZombie},
      {"Death", &E::DeathEvent, &E::Death},
      {"Again", &E::AgainEvent, &E::Again},
      {"Hit", &E::HitEvent, &E::Hit},
      {"RecycleZombie", &E::RecycleZombieEvent, &E::RecycleZombie},
      {"Dance", &E::DanceEvent, &E::Dance},
      {"UseEnergy", &E::UseEnergyEvent, &E::UseEnergy},
      {"Spears", &E::SpearsEvent, &E::Spears},
      {"SaveMe", &E::SaveMeEvent, &E::SaveMe},
      {"Wind", &E::WindEvent, &E::Wind},
      {"Heal", &E::HealEvent, &E::Heal},
      {"StartZombieTelekinesis", &E::StartZombieTelekinesisEvent, &E::StartZombieTelekinesis},
      {"KillZombieTelekinesis", &E::KillZombieTelekinesisEvent, &E::KillZombieTelekinesis},
  }};
}

// Sums the subscribers of the listed events, whoever they belong to, so taps of a live
// EventRecorder are counted as well. With just a PlayerController in the scene the sum is 5.
inline std::size_t TotalSubscriptions() {
  std::size_t total = 0;
  for (const NamedEvent& e : AllEvents()) total += e.event->size();
  return total;
}

// Subscribes to hub events and writes the event's name into `log` when raised;
// `onRaise` (optional) runs too, to look at the world at that moment.
class EventRecorder {
public:
  // Names stand in the order the events were raised, and an event raised twice appears twice.
  std::vector<std::string> log;

  void Listen(other::Event& event, std::string name, std::function<void()> onRaise = {}) {
    // Each tap has its own heap allocation because the callback keeps its address, which must stay
    // the same when taps_ grows and moves its pointers.
    auto tap = std::make_unique<Tap>(Tap{this, std::move(name), std::move(onRaise), &event});
    event.Subscribe(other::Callback::Bind(tap.get(), &Tap::Raised));
    taps_.push_back(std::move(tap));
  }
  void ListenToAll() {
    for (const NamedEvent& e : AllEvents()) Listen(*e.event, e.name);
  }
  // The callback is built again from the same tap and method, which is how the event finds the one
  // to remove. This body runs before taps_ is destroyed, so the addresses are still valid.
  ~EventRecorder() {
    for (auto& tap : taps_) tap->event->Unsubscribe(other::Callback::Bind(tap.get(), &Tap::Raised));
  }

private:
  struct Tap {
    // Stays valid because a recorder cannot change its address: the declared destructor suppresses
    // the implicit move, and a vector of unique_ptr cannot be copied.
    EventRecorder* owner;
    std::string name;
    std::function<void()> onRaise;
    other::Event* event;
    void Raised() {
      // The name is logged before onRaise runs, so the hook already finds its own event at the end
      // of the log.
      owner->log.push_back(name);
      // Calling an empty std::function throws, and Listen passes an empty one by default.
      if (onRaise) onRaise();
    }
  };
  std::vector<std::unique_ptr<Tap>> taps_;
};

// A fresh engine (in-memory stores) per test; the scene loads when a test asks,
// after it has stored the settings it needs.
class MatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetMatchStatics();
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    engine->KeepAnimatorChanges(true);
  }
  // The engine goes here, before the destructors of a derived fixture's members run.
  void TearDown() override { engine.reset(); }

  // Loads the match scene and runs its first frame (the start steps).
  void LoadMatch(const char* json = kMatchScene) {
    engine->LoadSceneFromText("match.json", json);
    engine->Step(kFrame);
  }
  // Runs frames of `kFrame` real seconds until `seconds` have passed.
  void Run(float seconds) {
    // The small margin keeps rounding in the summed float from adding a frame. Run(0.1) gives two
    // frames, at t = 0 and 0.05; a time that is no multiple of kFrame is rounded up, so Run(0.12)
    // gives three.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine->Step(kFrame);
  }

  // The lookups run again on each call and so follow the scene now loaded. That scene must hold
  // the object, as the result is dereferenced at once.
  other::EventManager& hub() { return *engine->Find("Event Mgr")->GetComponent<other::EventManager>(); }
  GUIScripts::SaveMe& saveMe() { return *engine->Find("Save Mgr")->GetComponent<GUIScripts::SaveMe>(); }
  gloam::Animator& camera() { return *engine->Find("Main Camera")->GetComponent<gloam::Animator>(); }
  gloam::ui::Slider& bar() { return *engine->Find("Canvas/hpBar")->GetComponent<gloam::ui::Slider>(); }
  // Reads the object's own flag, so it says nothing about whether a parent is inactive.
  bool Shown(const char* path) { return engine->Find(path)->activeSelf(); }

  static constexpr float kFrame = 0.05f;
  std::unique_ptr<gloam::Engine> engine;
};

}  // namespace matchtest
