// Frame cost of the engine: many live components, many waiting routines.
#include <benchmark/benchmark.h>

#include <gloamrest/engine/core/Engine.h>

namespace {

class Ticker : public gloam::Component {
public:
  int ticks = 0;

protected:
  void Update() override { ++ticks; }
};

class Waiter : public gloam::Component {
protected:
  // Each component parks one routine. A wait of 3,600 s lasts about 216,000 steps of 1/60 s, so
  // the steps before that carry waiting routines without resuming them.
  void Start() override { StartRoutine(WaitLong()); }

private:
  gloam::Routine WaitLong() {
    while (true) co_await gloam::WaitForSeconds{3600.0f};
  }
};

template <class C>
void StepWith(benchmark::State& state) {
  gloam::Engine engine{gloam::EngineOptions{}};
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateObject("o" + std::to_string(i)).AddComponent<C>();
  engine.Step(1.0f / 60);  // Start runs once, outside the measured frames
  for (auto _ : state) engine.Step(1.0f / 60);
  // An item is one component in one frame, so the reported rate is component updates or waiting
  // routines per second, comparable across counts.
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StepTrivialUpdates(benchmark::State& state) { StepWith<Ticker>(state); }
void BM_StepPendingRoutines(benchmark::State& state) { StepWith<Waiter>(state); }

}  // namespace

BENCHMARK(BM_StepTrivialUpdates)->Arg(1000);
BENCHMARK(BM_StepPendingRoutines)->Arg(1000);
