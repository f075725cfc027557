// The menu: loading it is the fixed cost of every menu command; a frame of it
// is what a player's phone spends while the menu is shown.
#include <benchmark/benchmark.h>

#include <gloamrest/engine/core/Engine.h>

namespace {

void BM_MenuLoad(benchmark::State& state) {
  gloam::Engine engine{gloam::EngineOptions{}};
  for (auto _ : state) {
    engine.LoadScene("menu");
    engine.Step(1.0f / 60);  // the first steps: store, panels, music
  }
}

void BM_MenuFrame(benchmark::State& state) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadScene("menu");
  engine.RunFor(1.0f);  // settled: the store answered, the music plays
  for (auto _ : state) engine.Step(1.0f / 60);
}

}  // namespace

BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
