// Frame cost of a full arena, and the cost of a hub raise against plain calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <gloamrest/enemies/ZombieAttack.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/engine/world/NavMeshAgent.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>

namespace {

constexpr int kZombies = 1000;
constexpr float kFrame = 1.0f / 60;

// 1,000 plain zombies around "Hands": half start within reach and attack, half
// walk in from a wider ring (and attack once there).
void BM_ArenaFrame1000Zombies(benchmark::State& state) {
  other::EventManager::isAllBlock = false;
  other::LevelManager::currentLevel = other::Level::Forest;
  other::LevelManager::effects = true;
  other::LevelManager::shadows = true;
  AI::PlayerController::isDead = false;
  AI::PlayerController::hpSlider = nullptr;
  AI::PlayerController::Hp = 1e12f;  // the player outlives the run: every frame stays a fighting one

  gloam::EngineOptions options;
  options.seed = 1;
  gloam::Engine engine{std::move(options)};
  gloam::Texture red{"energyRed"};
  gloam::Texture black{"energyBlack"};
  engine.CreateObject("Hands").transform().SetPosition({0, 1, 0});
  auto* hub = engine.CreateObject("Event Mgr").AddComponent<other::EventManager>();
  hub->redTexture = &red;
  hub->blackTexture = &black;

  const auto zombie = gloam::Template::FromFunction("ZombieUsual", [](gloam::SceneObject& root) {
    root.SetTag("Zombie");
    root.AddComponent<AI::ZombieUsual>();
    root.AddComponent<AI::ZombieAttack>();
    auto* agent = root.AddComponent<gloam::NavMeshAgent>();
    agent->speed = 4;
    agent->stoppingDistance = 2;
    root.AddComponent<gloam::Animator>()->defaultState = "Run";
    root.engine().CreateDormant("DeathParticles", &root).AddComponent<gloam::Renderer>();
    root.engine().CreateDormant("Shadow", &root);
  });
  for (int i = 0; i < kZombies; ++i) {
    const float angle = static_cast<float>(i) * 0.0062831853f * 1000 / kZombies;
    const float radius = i % 2 ? 3.0f : 40.0f;
    engine.pool().Spawn(*zombie, {radius * std::sin(angle), 0, radius * std::cos(angle)},
                        gloam::Quaternion::identity());
  }
  engine.Step(kFrame);  // creation steps, outside the measured frames
  for (int i = 0; i < 30; ++i) engine.Step(kFrame);  // hit announcements in flight, as in a fight

  for (auto _ : state) engine.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * kZombies);
  state.counters["pendingRoutines"] = static_cast<double>(engine.pendingRoutines());
}
BENCHMARK(BM_ArenaFrame1000Zombies)->Unit(benchmark::kMicrosecond);

struct Listener {
  long calls = 0;
  void Heard() { benchmark::DoNotOptimize(++calls); }
};

// A raise of one hub event with 1,000 subscribers.
void BM_RaiseTo1000Subscribers(benchmark::State& state) {
  std::vector<Listener> listeners(kZombies);
  for (Listener& l : listeners) other::EventManager::WindEvent.Subscribe(other::Callback::Bind(&l, &Listener::Heard));
  for (auto _ : state) other::EventManager::Wind();
  for (Listener& l : listeners) other::EventManager::WindEvent.Unsubscribe(other::Callback::Bind(&l, &Listener::Heard));
  state.SetItemsProcessed(state.iterations() * kZombies);
}
BENCHMARK(BM_RaiseTo1000Subscribers);

// The same 1,000 calls in a plain loop.
void BM_PlainLoopOf1000Calls(benchmark::State& state) {
  std::vector<Listener> listeners(kZombies);
  std::vector<Listener*> targets;
  for (Listener& l : listeners) targets.push_back(&l);
  for (auto _ : state) {
    for (Listener* l : targets) l->Heard();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kZombies);
}
BENCHMARK(BM_PlainLoopOf1000Calls);

}  // namespace
