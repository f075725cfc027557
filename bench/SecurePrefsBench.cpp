// What a secure read costs next to a plain one: two MD5 names, one DES pass.
#include <benchmark/benchmark.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

void BM_PlainGetInt(benchmark::State& state) {
  gloam::Engine engine{gloam::EngineOptions{}};
  gloam::Prefs::SetInt("score", 1234);
  for (auto _ : state) benchmark::DoNotOptimize(gloam::Prefs::GetInt("score"));
}

void BM_SecureGetInt(benchmark::State& state) {
  gloam::Engine engine{gloam::EngineOptions{}};
  SecurePrefs::SetInt("coins", 1234);
  for (auto _ : state) benchmark::DoNotOptimize(SecurePrefs::GetInt("coins"));
}

}  // namespace

BENCHMARK(BM_PlainGetInt);
BENCHMARK(BM_SecureGetInt);
