// What a host's drain of the sound notices costs per frame with a crowd of groaning zombies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/AudioSource.h>

namespace {

std::string Crowd(int sources) {
  std::string objects;
  for (int i = 0; i < sources; ++i) {
    if (i) objects += ",";
    objects += R"({"name": "Z)" + std::to_string(i) +
               R"(", "components": [{"type": "AudioSource", "fields": {"clip": "groan", "loop": true, "playOnAwake": true}}]})";
  }
  return R"({"assets": {"audio": [{"name": "groan", "length": 2}]}, "objects": [)" + objects + "]}";
}

void BM_TakeSoundNoticesOfACrowd(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.sounds().Listen(true);
  engine.LoadSceneFromText("crowd.json", Crowd(sources));
  std::vector<gloam::AudioSource*> crowd;
  for (int i = 0; i < sources; ++i) crowd.push_back(engine.Find("Z" + std::to_string(i))->GetComponent<gloam::AudioSource>());
  engine.sounds().Take();
  std::size_t notices = 0;
  int frame = 0;
  for (auto _ : state) {
    // A tenth of the crowd changes volume and one restarts, each frame.
    for (int i = frame % 10; i < sources; i += 10) crowd[static_cast<std::size_t>(i)]->volume = (frame / 10 % 2) ? 0.5f : 0.6f;
    crowd[static_cast<std::size_t>(frame % sources)]->Play();
    notices += engine.sounds().Take().size();
    ++frame;
  }
  state.counters["notices/frame"] = static_cast<double>(notices) / static_cast<double>(frame);
}

}  // namespace

BENCHMARK(BM_TakeSoundNoticesOfACrowd)->Arg(10)->Arg(100);
