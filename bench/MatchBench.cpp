// A whole headless match with the autoplayer: how many frames a wall second runs.
#include <benchmark/benchmark.h>

#include <gloamrest/autoplay/AutoPlayer.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

void BM_AutoplayedForestMatch10Minutes(benchmark::State& state) {
  std::uint64_t frames = 0;
  double gameSeconds = 0;
  for (auto _ : state) {
    gloam::EngineOptions options;
    options.seed = 11;
    gloam::Engine engine{std::move(options)};
    engine.LoadScene("game");
    gloamrest::autoplay::AutoPlayer bot(engine, 0.8f, 11);
    const float dt = engine.frameInterval();
    // Normally 600 s of game time end the match. The unscaled limit ends the loop even when game
    // time lags behind, where the first test alone might never fail.
    while (engine.time() < 600 && engine.unscaledTime() < 720) {
      bot.BeforeStep();
      engine.Step(dt);
    }
    frames += engine.frameCount();
    gameSeconds += engine.time();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // A rate counter divides by the measured time, which includes loading the scene: 600 game
  // seconds in 2 s would show 300.
  state.counters["x realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_AutoplayedForestMatch10Minutes)->Unit(benchmark::kMillisecond)->Iterations(1);
