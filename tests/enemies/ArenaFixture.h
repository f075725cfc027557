#pragma once

// A small built arena for the enemies: "Hands", a hub on "Event Mgr", zombie
// templates made in code as the game's scene data makes them, and a recorder
// of the hub events the enemies raise.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/enemies/ZombieAttack.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/engine/world/Collider.h>
#include <gloamrest/engine/world/NavMeshAgent.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>

namespace enemiestest {

// Which hub events came, when (game seconds) and in which order.
class EventLog {
public:
  struct Entry {
    std::string name;
    double time;
  };

  EventLog() {
    using E = other::EventManager;
    E::KillZombieEvent.Subscribe(other::Callback::Bind(this, &EventLog::OnKill));
    E::HitEvent.Subscribe(other::Callback::Bind(this, &EventLog::OnHit));
    E::DeathEvent.Subscribe(other::Callback::Bind(this, &EventLog::OnDeath));
    E::GiveCoinsEvent.Subscribe(other::Callback::Bind(this, &EventLog::OnCoins));
    E::StartZombieTelekinesisEvent.Subscribe(other::Callback::Bind(this, &EventLog::OnGrab));
  }
  ~EventLog() {
    using E = other::EventManager;
    E::KillZombieEvent.Unsubscribe(other::Callback::Bind(this, &EventLog::OnKill));
    E::HitEvent.Unsubscribe(other::Callback::Bind(this, &EventLog::OnHit));
    E::DeathEvent.Unsubscribe(other::Callback::Bind(this, &EventLog::OnDeath));
    E::GiveCoinsEvent.Unsubscribe(other::Callback::Bind(this, &EventLog::OnCoins));
    E::StartZombieTelekinesisEvent.Unsubscribe(other::Callback::Bind(this, &EventLog::OnGrab));
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  std::vector<double> Times(const std::string& name) const {
    std::vector<double> out;
    for (const Entry& e : entries)
      if (e.name == name) out.push_back(e.time);
    return out;
  }
  std::size_t Count(const std::string& name) const { return Times(name).size(); }

  std::vector<Entry> entries;

private:
  void Note(const char* name) { entries.push_back({name, gloam::Time::timeAsDouble()}); }
  void OnKill() { Note("Kill"); }
  void OnHit() { Note("Hit"); }
  void OnDeath() { Note("Death"); }
  void OnCoins() { Note("Coins"); }
  void OnGrab() { Note("Grab"); }
};

// The statics the enemies read, back to a fresh process's values, with
// effects and shadows on as a default game has them.
inline void ResetStatics() {
  other::EventManager::isAllBlock = false;
  AI::PlayerController::Hp = 1;
  AI::PlayerController::isDead = false;
  AI::PlayerController::hpSlider = nullptr;
  other::LevelManager::currentLevel = other::Level::Forest;
  other::LevelManager::effects = true;
  other::LevelManager::shadows = true;
  other::LevelManager::nameEnergy.reset();
  other::LevelManager::mode = 0;
}

struct ArenaOptions {
  bool hands = true;
  bool hub = true;
  std::uint32_t seed = 7;
};

class Arena : public ::testing::Test {
protected:
  static constexpr gloam::Vector3 kHandsAt{25, 1, 0};
  // Zombie templates face the player (-z), as the game's do: their own -x is world +x.
  static constexpr float kFacingPlayer = 180.0f;

  void SetUp() override { Open(ArenaOptions{}); }

  // Builds the arena afresh; tests that need another set-up call it again.
  void Open(const ArenaOptions& options) {
    engine.reset();
    ResetStatics();
    gloam::EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    engine = std::make_unique<gloam::Engine>(std::move(engineOptions));
    engine->KeepAnimatorChanges(true);
    if (options.hands) {
      hands = &engine->CreateObject("Hands");
      hands->transform().SetPosition(kHandsAt);
    }
    if (options.hub) {
      hub = engine->CreateObject("Event Mgr").AddComponent<other::EventManager>();
      hub->redTexture = &redTexture;
      hub->blackTexture = &blackTexture;
    }
    engine->Step(0);  // the hub takes its first step (it clears isAllBlock)
  }

  struct ZombieParts {
    bool deathParticles = true;
    bool shadow = true;
    float agentSpeed = 4.0f;
  };

  // A zombie template as scene data makes one: the variant, its attack, an
  // agent, an animator that starts in the run, a capsule, a groan, and the
  // children "DeathParticles" and "Shadow".
  template <class Variant>
  const gloam::Template& ZombieTemplate(const std::string& name, const std::string& tag, ZombieParts parts = {},
                                        std::function<void(Variant&)> configure = {}) {
    gloam::Texture* particles = &particlesTexture;
    templates.push_back(gloam::Template::FromFunction(name, [=](gloam::SceneObject& root) {
      root.SetTag(tag);
      root.transform().SetEulerAngles({0, kFacingPlayer, 0});
      auto* variant = root.AddComponent<Variant>();
      if (configure) configure(*variant);
      root.AddComponent<AI::ZombieAttack>();
      auto* agent = root.AddComponent<gloam::NavMeshAgent>();
      agent->speed = parts.agentSpeed;
      agent->stoppingDistance = 2.0f;
      root.AddComponent<gloam::Animator>()->defaultState = "Run";
      root.AddComponent<gloam::CapsuleCollider>();
      auto* groan = root.AddComponent<gloam::AudioSource>();
      groan->loop = true;
      groan->playOnAwake = true;
      if (parts.deathParticles) {
        gloam::SceneObject& p = root.engine().CreateDormant("DeathParticles", &root);
        p.AddComponent<gloam::ParticleSystem>();
        p.AddComponent<gloam::Renderer>()->material().mainTexture = particles;
      }
      if (parts.shadow) root.engine().CreateDormant("Shadow", &root).AddComponent<gloam::Renderer>();
    }));
    return *templates.back();
  }

  // A template with nothing on it, for the spawners.
  const gloam::Template& PlainTemplate(const std::string& name) {
    templates.push_back(gloam::Template::FromFunction(name, [](gloam::SceneObject&) {}));
    return *templates.back();
  }

  gloam::SceneObject* Spawn(const gloam::Template& t, gloam::Vector3 at) {
    return engine->pool().Spawn(t, at, gloam::Quaternion::Euler(0, kFacingPlayer, 0));
  }

  // Steps `seconds` of game time in frames of `dt`.
  void Run(float seconds, float dt) {
    const long frames = std::lround(seconds / dt);
    for (long i = 0; i < frames; ++i) engine->Step(dt);
  }
  // Steps until `done` holds, at most `seconds`; false when it never did.
  bool RunUntil(const std::function<bool()>& done, float seconds, float dt) {
    const long frames = std::lround(seconds / dt);
    for (long i = 0; i < frames; ++i) {
      engine->Step(dt);
      if (done()) return true;
    }
    return false;
  }
  double Now() const { return engine->time(); }

  static bool Triggered(gloam::SceneObject* zombie, const char* trigger) {
    return zombie->GetComponent<gloam::Animator>()->IsTriggerSet(trigger);
  }
  static gloam::SceneObject* Particles(gloam::SceneObject* zombie) { return zombie->FindChild("DeathParticles"); }

  gloam::Texture redTexture{"energyRed"};
  gloam::Texture blackTexture{"energyBlack"};
  gloam::Texture particlesTexture{"deathParticles"};
  EventLog events;
  std::vector<std::unique_ptr<gloam::Template>> templates;  // outlive the engine's clones
  std::unique_ptr<gloam::Engine> engine;
  gloam::SceneObject* hands = nullptr;
  other::EventManager* hub = nullptr;
};

}  // namespace enemiestest
