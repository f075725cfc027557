// One profile, several commands at once: each either lands whole or is
// refused with the holder's name, and the stored totals are the sum of what
// the commands reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "app/ChildProcess.h"
#include "platform/services/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gloam::testing::TempDir;
using gloamrest::testing::ChildProcess;
using gloamrest::testing::StartGloamrest;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Two fresh folders per test: the commands share `profile`, while `scratch` takes their output, so
// captured text never lands among the profile's own files.
class SharedProfile : public ::testing::Test {
protected:
  gloam::EngineOptions Options() const {
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    return options;
  }
  // Runs `work` on an engine over the profile, as the binary would see it.
  template <class Work>
  void InProfile(Work work) {
    // The engine lives only until this function returns. That frees the profile for commands
    // started afterwards, and it means the static SecurePrefs and Prefs calls belong inside
    // `work`.
    gloam::Engine engine{Options()};
    work(engine);
  }

  // Commands running at the same time need different output names, or they would share one output
  // file; the default suits a test with a single child.
  ChildProcess Start(const std::vector<std::string>& args, const std::string& outputName = "out") {
    return StartGloamrest(profile.path(), args, scratch / outputName);
  }

  TempDir profile;
  TempDir scratch;
};

TEST_F(SharedProfile, ParallelPurchasesAllLandOrAreRefusedAndTheTotalsAddUp) {
#ifdef __SANITIZE_ADDRESS__
  // Each instrumented process holds about 100 MB of its own while it waits
  // for the profile; two hundred of them would take 20 GB.
  constexpr int kBuyers = 40;
#else
  constexpr int kBuyers = 200;
#endif
  // A hand costs 2 coins, so 200 buyers spend at most 400 of the 1000. No purchase can fail for
  // want of money, which leaves the held profile as the one accepted reason for a refusal.
  constexpr int kCoins = 1000;
  InProfile([](gloam::Engine&) { SecurePrefs::SetInt(keys::Coins, kCoins); });

  std::vector<ChildProcess> buyers;
  buyers.reserve(kBuyers);
  // Every buyer is started before the first Wait below, so that they compete for the profile.
  for (int i = 0; i < kBuyers; ++i) buyers.push_back(Start({"shop", "buy", "hand"}, "buyer" + std::to_string(i)));

  const std::regex bought(R"(^Bought a hand: hands (\d+), coins (\d+)\.\n$)");
  std::set<int> handsReported;
  int refused = 0;
  for (ChildProcess& buyer : buyers) {
    const ChildProcess::Ended ended = buyer.Wait();
    std::smatch match;
    // A command that exits 0 with other text falls into the else branch and fails there on its
    // exit code, so it cannot pass as a refusal.
    if (ended.exitCode == 0 && std::regex_match(ended.output, match, bought)) {
      const int hands = std::stoi(match[1]);
      // The sale that reports 3 hands must report 994 coins, 1000 - 2 * 3. A sale working from a
      // stale balance would break this or repeat a hand number.
      EXPECT_EQ(std::stoi(match[2]), kCoins - 2 * hands) << "each sale saw the one before it";
      EXPECT_TRUE(handsReported.insert(hands).second) << "two sales reported hand " << hands;
    } else {
      ++refused;
      EXPECT_EQ(ended.exitCode, 2) << ended.output;
      // This process holds no engine by now, so the holder named must be another buyer.
      EXPECT_THAT(ended.output, ::testing::ContainsRegex("is in use by process [0-9]+ \\(.*shop buy hand\\)"));
    }
  }
  const int sold = static_cast<int>(handsReported.size());
  EXPECT_EQ(sold + refused, kBuyers);
  // rbegin on an empty set is undefined, hence the guard. Distinct numbers from 1 up whose largest
  // equals their count have no gap: 1, 2, 4 would give a count of 3 but a largest of 4.
  if (sold > 0) {
    EXPECT_EQ(*handsReported.rbegin(), sold) << "hands 1 to " << sold << ", each once";
  }
  InProfile([&](gloam::Engine&) {
    EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), sold);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), kCoins - 2 * sold);
  });
  // How many buyers get through depends on timing, so the split is recorded in the test report and
  // not asserted.
  RecordProperty("sold", sold);
  RecordProperty("refused", refused);
}

TEST_F(SharedProfile, ParallelMatchesAddUpTheirKillsAndCoins) {
  constexpr int kMatches = 8;
  // Past the last kill milestone, whose extra count and coins would depend on
  // which match crosses it.
  constexpr int kKillsBefore = 10000;
  InProfile([](gloam::Engine&) { gloam::Prefs::SetInt(keys::CountZombie, kKillsBefore); });
  std::vector<ChildProcess> matches;
  for (int i = 0; i < kMatches; ++i)
    matches.push_back(Start({"play", "--seconds", "30", "--seed", std::to_string(i + 1), "--json"},
                            "match" + std::to_string(i)));
  int kills = 0;
  int coins = 0;
  for (ChildProcess& match : matches) {
    const ChildProcess::Ended ended = match.Wait();
    // Unlike the purchases, no match may be refused here: each has to wait for its turn, or its
    // kills would be missing from the sum.
    ASSERT_EQ(ended.exitCode, 0) << ended.output;
    // Parsing starts at the first brace, so text printed ahead of the report does no harm. Without
    // a brace, substr throws and the test fails.
    const auto report = nlohmann::json::parse(ended.output.substr(ended.output.find('{')));
    kills += report["kills"]["total"].get<int>();
    coins += report["coinsEarned"].get<int>();
  }
  ASSERT_GT(kills, 0) << "the matches must kill something for the sum to mean anything";
  InProfile([&](gloam::Engine&) {
    EXPECT_EQ(gloam::Prefs::GetInt(keys::CountZombie), kKillsBefore + kills);
    // Coins were not set beforehand, so the balance is the earnings alone, while the kill count
    // starts from kKillsBefore.
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), coins);
  });
}

TEST_F(SharedProfile, ACommandWaitsWhileTheProfileIsHeldAndRunsWhenItIsFree) {
  // An optional lets the test destroy the engine, and so release the profile, halfway through.
  std::optional<gloam::Engine> holder;
  holder.emplace(Options());
  SecurePrefs::SetInt(keys::Coins, 10);
  ChildProcess buyer = Start({"shop", "buy", "hand"});
  // Gives the child time to start and meet the held profile before reset frees it.
  std::this_thread::sleep_for(300ms);
  holder.reset();
  const ChildProcess::Ended ended = buyer.Wait();
  ASSERT_EQ(ended.exitCode, 0) << ended.output;
  EXPECT_EQ(ended.output, "Bought a hand: hands 1, coins 8.\n") << "it read the balance the holder left";
}

TEST_F(SharedProfile, ACommandRefusedAfterItsWaitNamesTheHolderAndStoresNothing) {
  // Written before either engine opens the profile. These 200 ms are the "0.2 s" expected in the
  // message below.
  gloam::testing::WriteFile(profile / "settings.toml", "[profile]\nlock_wait_ms = 200\n");
  gloam::Engine holder{Options()};
  SecurePrefs::SetInt(keys::Coins, 10);
  const auto start = Clock::now();
  ChildProcess buyer = Start({"shop", "buy", "hand"});
  const ChildProcess::Ended ended = buyer.Wait();
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(ended.exitCode, 2);
  EXPECT_THAT(ended.output, HasSubstr("the profile \"" + profile.path().string() + "\" is in use by process " +
                                      std::to_string(getpid()) + " ("));
  EXPECT_THAT(ended.output, HasSubstr("gloamrest_tests"));
  EXPECT_THAT(ended.output, HasSubstr("0.2 s"));
  EXPECT_THAT(ended.output, HasSubstr("or pass another --profile"));
  // Ten coins would have paid for a hand, so unchanged totals show that the refused command
  // stopped before the sale.
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 10);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 0);
}

TEST_F(SharedProfile, AStoreFileThatIsNotARegularFileIsRefusedAtOnceAndNothingIsWritten) {
  for (const char* name : {"prefs.sqlite", "secure.sqlite"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path file = dir / name;
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // store opened without a look at its file type would therefore hang the command.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    const auto start = Clock::now();
    // The backup reads both stores.
    ChildProcess backup = StartGloamrest(dir.path(), {"backup", "save"}, scratch / "backup.out");
    const ChildProcess::Ended ended = backup.Wait();
    // The secure store opens after the menu has loaded, which is slow under
    // the sanitizers; what matters is that nothing waits on the pipe.
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_NE(ended.exitCode, 0) << ended.output;
    EXPECT_THAT(ended.output, HasSubstr("\"" + file.string() + "\" is a named pipe"));
    EXPECT_TRUE(fs::is_fifo(file));
    // SQLite names its rollback journal after the database with "-journal" added, so such a file
    // would show that a write had begun.
    EXPECT_FALSE(fs::exists(dir / (std::string(name) + "-journal")));
  }
}

}  // namespace
