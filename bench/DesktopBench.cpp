// The window's own CPU cost per frame: reading the engine (DrawView) and
// building the triangles and text lines to draw, without the GPU.
#include <benchmark/benchmark.h>

#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/DrawView.h>
#include "CanvasDrawer.h"
#include "WorldDrawer.h"

namespace {

using gloamrest::frontend::CanvasDrawer;
using gloamrest::frontend::DrawList;
using gloamrest::frontend::HostWidgets;
using gloamrest::frontend::WorldDrawer;

gloam::EngineOptions Screen1280x720() {
  gloam::EngineOptions options;
  options.seed = 1;
  options.screenWidth = 1280;
  options.screenHeight = 720;
  return options;
}

// The view, both drawers and the list outlive the loop, so any storage they keep is reused between
// frames. The engine is never stepped here: every iteration rebuilds the same moment.
void BuildFrames(benchmark::State& state, gloam::Engine& engine) {
  gloam::DrawView view;
  WorldDrawer world;
  CanvasDrawer canvas;
  DrawList list;
  const HostWidgets host;
  for (auto _ : state) {
    list.Clear();
    view.Collect(engine);
    world.Draw(engine, view, list);
    canvas.Draw(engine, view, host, list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  // Three vertices make a triangle. The list is cleared at the start of each iteration, so both
  // counters describe the last frame alone, not a sum.
  state.counters["triangles"] = static_cast<double>(list.vertices.size() / 3);
  state.counters["texts"] = static_cast<double>(list.texts.size());
}

void BM_DesktopBuildMenuFrame(benchmark::State& state) {
  gloam::Engine engine{Screen1280x720()};
  engine.LoadScene("menu");
  engine.RunFor(0.5f);
  BuildFrames(state, engine);
}
BENCHMARK(BM_DesktopBuildMenuFrame)->Unit(benchmark::kMicrosecond);

// The forest arena with 100 plain zombies walking in on a wide arc.
void BM_DesktopBuildMatchFrame100Zombies(benchmark::State& state) {
  gloam::Engine engine{Screen1280x720()};
  engine.LoadScene("game");
  engine.Step(engine.frameInterval());
  const gloam::Template* zombie = engine.activeScene().FindTemplate("ZombieUsual");
  if (!zombie) {
    state.SkipWithError("the forest scene has no ZombieUsual template");
    // SkipWithError does not leave the function, and the loop below dereferences the template.
    return;
  }
  for (int i = 0; i < 100; ++i) {
    // Twenty columns spread x from 16 to 33, and the integer division below gives five rows, z
    // from 6 to 14. Zombie 45 is column 5, row 2: x about 20.5, z 10.
    const float x = 16 + 17 * static_cast<float>(i % 20) / 19;
    const float z = 6 + 2.0f * static_cast<float>(i / 20);
    engine.pool().Spawn(*zombie, {x, 0, z}, gloam::Quaternion::Euler(0, 180, 0));
  }
  engine.Step(engine.frameInterval());
  BuildFrames(state, engine);
}
BENCHMARK(BM_DesktopBuildMatchFrame100Zombies)->Unit(benchmark::kMicrosecond);

}  // namespace
