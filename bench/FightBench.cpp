// The fighting frame of the forest scene against a flat loop doing the same
// work per zombie, and the cost of bringing the zombies in.
//
// One run: N plain zombies from the scene's own template stand on a ring
// around "Hands", walk in and attack once in reach; the player cannot die.
// 3,600 frames at 60 fps, so most of them are fighting frames. The counter
// "frame" is the time of one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Scene.h>
#include <gloamrest/match/PlayerController.h>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFrames = 3600;
constexpr float kRingRadius = 12.0f;
constexpr float kHealthNeverGone = 1e30f;

// The scene's own spawners stay off: the run holds exactly N zombies.
constexpr const char* kSpawners[] = {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight",
                                     "Telekinesis Spawner", "Hp Spawner"};

gloam::Vector3 RingPoint(gloam::Vector3 centre, int i, int count) {
  const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
  // A little spread in depth, so the zombies do not all arrive on one frame.
  const float radius = kRingRadius + static_cast<float>(i % 7) * 0.5f;
  return {centre.x + radius * std::sin(angle), 0, centre.z + radius * std::cos(angle)};
}

// The forest scene loaded, its spawners off, its first steps taken.
std::unique_ptr<gloam::Engine> ForestWithoutSpawners() {
  gloam::EngineOptions options;
  options.seed = 7;
  auto engine = std::make_unique<gloam::Engine>(std::move(options));
  engine->LoadScene("game");
  for (const char* name : kSpawners)
    if (gloam::SceneObject* spawner = engine->Find(name)) spawner->SetActive(false);
  engine->Step(kFrame);
  AI::PlayerController::Hp = kHealthNeverGone;
  return engine;
}

void SpawnRing(gloam::Engine& engine, int count) {
  const gloam::Template* zombie = engine.activeScene().FindTemplate("ZombieUsual");
  const gloam::Vector3 hands = engine.Find("Hands")->transform().position();
  for (int i = 0; i < count; ++i)
    engine.pool().Spawn(*zombie, RingPoint(hands, i, count), gloam::Quaternion::identity());
}

void BM_FightingFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::int64_t frames = 0;
  std::size_t pending = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = ForestWithoutSpawners();
    SpawnRing(*engine, count);
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) engine->Step(kFrame);
    state.PauseTiming();
    frames += kFrames;
    pending = engine->pendingRoutines();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pendingRoutines"] = static_cast<double>(pending);
}
BENCHMARK(BM_FightingFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same run as plain arrays: what each zombie and each hit costs when
// nothing but the arithmetic and the stores are left. Per zombie and frame:
// the attack test (distance to the hands), within reach the four trigger
// writes, the block, health and boss tests, the drain and the health bar, a
// hit announced 0.2 s later and the groan switched off; the zombie's own test
// for knocks; then the straight-line walk. Per hit: the camera pulse (on, off
// a moment later) and the blood overlay's three steps 0.3 s apart.
struct FlatFight {
  struct Due {
    double time;
    std::int32_t step;
  };
  // A queue of equal delays is in wake order by construction.
  struct Queue {
    std::vector<Due> items;
    std::size_t head = 0;
    void Push(Due d) { items.push_back(d); }
    bool Ready(double now) const { return head < items.size() && items[head].time <= now; }
    Due Pop() { return items[head++]; }
    void Trim() {
      if (head > 4096 && head * 2 > items.size()) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
      }
    }
  };

  std::vector<float> x, y, z, destX, destZ, facing;
  std::vector<std::uint8_t> triggers;  // four per zombie: Hit, Run, Dance, Attack
  std::vector<std::uint8_t> knocks;    // per zombie: knocked right, left, down, all, or against a wall
  std::vector<std::uint8_t> boss, groan;
  float handsX, handsY, handsZ;
  float speed = 4, stoppingDistance = 2;
  float hp = kHealthNeverGone, hpBar = 0;
  bool blocked = false, allBlocked = false;
  bool hitCam = false, bloodShown = false;
  double time = 0;
  Queue hits, camera, blood;

  FlatFight(int count, gloam::Vector3 hands) : handsX(hands.x), handsY(hands.y), handsZ(hands.z) {
    for (int i = 0; i < count; ++i) {
      const gloam::Vector3 p = RingPoint(hands, i, count);
      x.push_back(p.x);
      y.push_back(p.y);
      z.push_back(p.z);
      destX.push_back(hands.x);
      destZ.push_back(hands.z);
      // Facing is fixed for a straight line: computed once, when the destination is set.
      facing.push_back(std::atan2(hands.x - p.x, hands.z - p.z));
    }
    triggers.assign(4 * static_cast<std::size_t>(count), 0);
    knocks.assign(static_cast<std::size_t>(count), 0);
    boss.assign(static_cast<std::size_t>(count), 0);
    groan.assign(static_cast<std::size_t>(count), 1);
  }

  void Frame(float dt) {
    time += dt;
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
      const float ax = handsX - x[i], ay = handsY - y[i], az = handsZ - z[i];
      if (std::sqrt(ax * ax + ay * ay + az * az) > 3.5f) continue;
      triggers[4 * i] = 0;
      triggers[4 * i + 1] = 0;
      triggers[4 * i + 2] = 0;
      triggers[4 * i + 3] = 1;
      groan[i] = 0;
      if (blocked || !(hp > 0) || boss[i]) continue;
      hp -= 0.5f * dt;
      hpBar = hp;
      hits.Push({time + 0.2, 0});
    }
    // A knocked zombie flies off (none is, in this run).
    if (!allBlocked)
      for (std::size_t i = 0; i < n; ++i)
        if (knocks[i]) x[i] += 1;
    while (camera.Ready(time) && camera.items[camera.head].step == 0) {
      camera.Pop();
      hitCam = false;
    }
    while (hits.Ready(time)) {
      hits.Pop();
      hitCam = true;
      camera.Push({time + 0.001, 0});
      bloodShown = true;
      blood.Push({time + 0.3, 1});
    }
    while (blood.Ready(time)) {
      const Due d = blood.Pop();
      bloodShown = d.step % 2 == 0;
      if (d.step < 3) blood.Push({time + 0.3, d.step + 1});
    }
    for (std::size_t i = 0; i < n; ++i) {
      const float dx = destX[i] - x[i];
      const float dz = destZ[i] - z[i];
      const float distance = std::hypot(dx, dz);
      if (distance <= stoppingDistance || distance < 1e-5f) continue;
      const float step = std::min(speed * dt, distance - stoppingDistance);
      x[i] += dx / distance * step;
      z[i] += dz / distance * step;
    }
    hits.Trim();
    camera.Trim();
    blood.Trim();
  }
};

void BM_FlatFightingFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto engine = ForestWithoutSpawners();
  const gloam::Vector3 hands = engine->Find("Hands")->transform().position();
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FlatFight fight(count, hands);
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) fight.Frame(kFrame);
    benchmark::DoNotOptimize(fight.hp);
    benchmark::DoNotOptimize(fight.x.data());
    benchmark::DoNotOptimize(fight.hitCam);
    benchmark::DoNotOptimize(fight.bloodShown);
    benchmark::DoNotOptimize(fight.triggers.data());
    benchmark::DoNotOptimize(fight.groan.data());
    frames += kFrames;
  }
  state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatFightingFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Bringing N zombies in: the pool's clones and their creation steps.
void BM_SpawnZombies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = ForestWithoutSpawners();
    state.ResumeTiming();
    SpawnRing(*engine, count);
    engine->Step(kFrame);  // their creation steps
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpawnZombies)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Ending a match of N walking, groaning zombies: the scene unload that
// destroys them, each leaving the picks' list, the agents and the playing sounds.
void BM_UnloadZombies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = ForestWithoutSpawners();
    SpawnRing(*engine, count);
    engine->Step(kFrame);
    state.ResumeTiming();
    engine->LoadScene("menu");
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnloadZombies)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
