// What a game operation costs on a profile's prefs.sqlite: one commit for all
// its writes against one commit per write. A commit waits for the disk, so
// the figures are wall-clock time and depend on the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

namespace fs = std::filesystem;

// An engine on a scratch profile under the temp folder, removed afterwards.
class ScratchProfile {
public:
  ScratchProfile() {
    std::string pattern = (fs::temp_directory_path() / "gloam-bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    gloam::EngineOptions options;
    options.profileDir = dir_;
    engine_ = std::make_unique<gloam::Engine>(std::move(options));
  }
  ~ScratchProfile() {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

private:
  fs::path dir_;
  std::unique_ptr<gloam::Engine> engine_;
};

// A stock purchase: the balance less the cost, the stored stock plus one.
void Purchase(std::int32_t coins) {
  SecurePrefs::SetInt(keys::Coins, coins);
  SecurePrefs::SetInt(keys::Hands, SecurePrefs::GetInt(keys::Hands) + 1);
}

// A restore: the seven entries of the backup record.
void Restore(std::int32_t n) {
  SecurePrefs::SetString(keys::Energy, "110.1");
  SecurePrefs::SetInt(keys::Hands, n);
  SecurePrefs::SetInt(keys::Shields, n);
  SecurePrefs::SetInt(keys::Spears, n);
  SecurePrefs::SetInt(keys::SaveMe, n);
  gloam::Prefs::SetInt(keys::Score, n);
  gloam::Prefs::SetInt(keys::CountZombie, n);
}

template <void (*Operation)(std::int32_t), bool kOneCommit>
void BM_Operation(benchmark::State& state) {
  ScratchProfile profile;
  std::int32_t n = 1000000;
  for (auto _ : state) {
    if (kOneCommit) {
      gloam::Prefs::Batch batch;
      Operation(--n);
    } else {
      Operation(--n);
    }
  }
}

void BM_PurchaseSeparateCommits(benchmark::State& state) { BM_Operation<Purchase, false>(state); }
void BM_PurchaseOneCommit(benchmark::State& state) { BM_Operation<Purchase, true>(state); }
void BM_RestoreSeparateCommits(benchmark::State& state) { BM_Operation<Restore, false>(state); }
void BM_RestoreOneCommit(benchmark::State& state) { BM_Operation<Restore, true>(state); }

}  // namespace

BENCHMARK(BM_PurchaseSeparateCommits)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurchaseOneCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreSeparateCommits)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreOneCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);
