// Every command that writes, killed with SIGKILL at instants spread over its
// run: afterwards the profile opens and holds the state from before the
// command or the one after it, never a mix of the two. (A command made of two
// game operations, such as a cooldown started by one press and a prize paid
// by a later one, may also stop between them.) A file the command writes
// holds its old bytes or the whole new ones, never a torn or empty file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include "app/ChildProcess.h"
#include "platform/services/LocalPeers.h"
#include "platform/services/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gloam::testing::TempDir;
using gloamrest::testing::ChildProcess;
using gloamrest::testing::StartGloamrest;
using Clock = std::chrono::steady_clock;

constexpr int kKillsPerCommand = 30;
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;

// What a profile holds: each entry by its key (secure ones decrypted), and
// the backup record of the secure store.
using State = std::map<std::string, std::string>;

std::string Show(const State& state) {
  std::string out;
  for (const auto& [key, value] : state) out += "  " + key + " = " + value + "\n";
  return out.empty() ? "  (empty)\n" : out;
}

std::string ValueText(const gloam::PreferenceStore::Entry& entry) {
  std::ostringstream out;
  std::visit([&](const auto& v) { out << v; }, entry.value);
  return out.str();
}

// Opens the profile as the game does (which also rolls back what a killed
// process left half-written) and reads everything in it.
State Read(const fs::path& profile) {
  gloam::EngineOptions options;
  options.profileDir = profile;
  gloam::Engine engine{std::move(options)};
  std::map<std::string, std::string> secureNames;
  for (const keys::StoredKey& key : keys::All)
    if (key.store == keys::Store::Secure) secureNames[SecurePrefs::HashedName(key.name)] = std::string(key.name);
  State state;
  for (const auto& entry : engine.prefs().entries()) {
    const auto secure = secureNames.find(entry.key);
    if (secure != secureNames.end()) {
      state["secure " + secure->second] = SecurePrefs::Read(secure->second).value_or("(unreadable)");
    } else {
      state[entry.key] = ValueText(entry);
    }
  }
  if (fs::exists(profile / "secure.sqlite")) state["backup"] = engine.secure().Read("1");
  return state;
}

void CopyProfile(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct Command {
  const char* name;
  std::vector<std::string> args;
  // Brings a fresh profile to the state before the command, one command line each.
  std::vector<std::vector<std::string>> prepare;
  // Entries an earlier operation of the command commits on its own.
  std::vector<std::string> earlierCommit;
  // Said by the reference run, so that it is the run the states assume.
  std::string referenceSays;
  // A file the command writes, named "@OUTPUT@" in `args`; it lies in the
  // profile folder and holds kOldOutput before the command.
  std::string output = {};
};

constexpr const char* kOutputMark = "@OUTPUT@";
constexpr const char* kOldOutput = "the file from an earlier run\n";

std::vector<std::string> ArgsFor(const Command& command, const fs::path& profile) {
  std::vector<std::string> args = command.args;
  for (std::string& arg : args)
    if (arg == kOutputMark) arg = (profile / command.output).string();
  return args;
}

std::string OutputOf(const Command& command, const fs::path& profile) {
  return command.output.empty() ? "" : gloam::testing::ReadFile(profile / command.output);
}

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

// A profile past its first start (the display resolution is recorded then).
const std::vector<std::string> kFirstStart{"settings", "show"};

const Command kCommands[] = {
    {"ShopBuyHand", {"shop", "buy", "hand"}, {kFirstStart, {"prefs", "set", "coins", "1000"}, {"prefs", "set", "hands", "3"}}, {}, "Bought a hand"},
    {"ShopBuyRed", {"shop", "buy", "red"}, {kFirstStart, {"prefs", "set", "coins", "1000"}}, {}, "Bought Red"},
    {"ShopBuyCoins", {"shop", "buy-coins", "100"}, {kFirstStart, {"prefs", "set", "coins", "40"}}, {}, "Bought 100 coins"},
    {"BackupRestore",
     {"backup", "restore"},
     {kFirstStart,
      {"prefs", "set", "score", "7"}, {"prefs", "set", "CountZombie", "9"}, {"prefs", "set", "energy", "110.1"},
      {"prefs", "set", "hands", "1"}, {"prefs", "set", "shields", "2"}, {"prefs", "set", "spears", "3"},
      {"prefs", "set", "saveme", "4"}, {"backup", "save"},
      {"prefs", "set", "score", "70"}, {"prefs", "set", "CountZombie", "90"}, {"prefs", "set", "energy", "111.2"},
      {"prefs", "set", "hands", "10"}, {"prefs", "set", "shields", "20"}, {"prefs", "set", "spears", "30"},
      {"prefs", "set", "saveme", "40"}},
     {},
     "Restored"},
    {"SettingsSet", {"settings", "set", "effects", "off"}, {kFirstStart}, {}, "Saved effects off"},
    {"RouletteSpin", {"roulette", "spin"}, {kFirstStart}, {"timeRoulette"}, "paid by the shop"},
    {"WheelSpin", {"wheel", "spin"}, {kFirstStart}, {"secure RouletteSavedTime"}, "paid: coins"},
    // The match's end writes the best score and the kill count, then the quit
    // notices the coins and the stocks: absent entries make both visible.
    {"PlayMatchEnd",
     {"play", "--seconds", "3", "--seed", "11", "--json"},
     {{"play", "--seconds", "1", "--seed", "11"},
      {"prefs", "set", "score", "0"},
      {"prefs", "delete", "coins"},
      {"prefs", "delete", "hands"},
      {"prefs", "delete", "shields"},
      {"prefs", "delete", "spears"}},
     {},
     "\"deaths\":0,"},
    // The match's outputs: written after it, over the file of an earlier run.
    {"PlayRecord",
     {"play", "--seconds", "3", "--seed", "11", "--json", "--record", kOutputMark},
     {{"play", "--seconds", "1", "--seed", "11"}, {"prefs", "set", "score", "0"}},
     {},
     "\"deaths\":0,",
     "match.replay"},
    {"PlayEvents",
     {"play", "--seconds", "3", "--seed", "11", "--json", "--events", kOutputMark},
     {{"play", "--seconds", "1", "--seed", "11"}, {"prefs", "set", "score", "0"}},
     {},
     "\"deaths\":0,",
     "match.events"},
};

class CrashSafety : public ::testing::TestWithParam<Command> {
protected:
  void SetUp() override {
    if (!GetParam().output.empty()) gloam::testing::WriteFile(before / GetParam().output, kOldOutput);
    // The roulettes ask a clock on 127.0.0.1; the others never do.
    gloam::testing::WriteFile(before / "settings.toml",
                              fmt::format("[time]\nntp_servers = [\"127.0.0.1\"]\nntp_port = {}\n"
                                          "http_host = \"127.0.0.1\"\nhttp_port = {}\n",
                                          ntp.port(), gloam::testing::ClosedPort()));
    for (const auto& line : GetParam().prepare) {
      ChildProcess step = StartGloamrest(before.path(), line, scratch / "prepare.out");
      const ChildProcess::Ended ended = step.Wait();
      ASSERT_EQ(ended.exitCode, 0) << ::testing::PrintToString(line) << ":\n" << ended.output;
    }
  }

  gloam::testing::UdpPeer ntp{[](const std::string&) { return gloam::testing::NtpReply(kSeconds2024, 0); }};
  TempDir before;
  TempDir scratch;
};

TEST_P(CrashSafety, AKillAtAnyInstantLeavesTheStateFromBeforeOrAfterAndTheProfileOpens) {
  const Command& command = GetParam();
  const State old = Read(before.path());

  // Whole runs: the state after one, and how long the quickest took (the
  // first start of a binary is slow).
  TempDir reference;
  Clock::duration runTime = Clock::duration::max();
  State after;
  std::string newOutput;
  for (int run = 0; run < 3; ++run) {
    TempDir again;
    const fs::path& profile = run == 0 ? reference.path() : again.path();
    CopyProfile(before.path(), profile);
    const auto started = Clock::now();
    ChildProcess full = StartGloamrest(profile, ArgsFor(command, profile), scratch / "reference.out");
    const ChildProcess::Ended done = full.Wait();
    runTime = std::min(runTime, Clock::now() - started);
    ASSERT_EQ(done.exitCode, 0) << done.output;
    ASSERT_THAT(done.output, ::testing::HasSubstr(command.referenceSays));
    const State state = Read(profile);
    if (run == 0) after = state;
    ASSERT_EQ(state, after) << "the command must end in the same state each time";
    if (run == 0) newOutput = OutputOf(command, profile);
    ASSERT_EQ(OutputOf(command, profile), newOutput) << "the command must write the same file each time";
  }
  if (!command.output.empty()) {
    ASSERT_NE(newOutput, kOldOutput) << "the command must write its file";
  }
  ASSERT_NE(old, after) << "the command must change the profile";

  std::vector<State> allowed{old, after};
  if (!command.earlierCommit.empty()) {
    State between = old;
    for (const std::string& key : command.earlierCommit) {
      ASSERT_TRUE(after.count(key)) << key;
      between[key] = after.at(key);
    }
    allowed.push_back(between);
  }

  const unsigned seed = std::random_device{}();
  std::mt19937 draw(seed);
  std::uniform_real_distribution<double> jitter(0, 1);
  int killedWhileRunning = 0;
  for (int i = 0; i < kKillsPerCommand; ++i) {
    // Spread over the run, from its start to a little past its usual end.
    const double share = 0.05 + 1.05 * (i + jitter(draw)) / kKillsPerCommand;
    const auto delay = std::chrono::duration_cast<Clock::duration>(runTime * share);
    TempDir run;
    CopyProfile(before.path(), run.path());
    ChildProcess victim = StartGloamrest(run.path(), ArgsFor(command, run.path()), scratch / "victim.out");
    std::this_thread::sleep_for(delay);
    victim.Kill();
    const ChildProcess::Ended ended = victim.Wait();
    if (ended.killed) ++killedWhileRunning;

    State found;
    ASSERT_NO_THROW(found = Read(run.path())) << "kill " << i << " at " << share << " of the run";
    const bool known = std::find(allowed.begin(), allowed.end(), found) != allowed.end();
    EXPECT_TRUE(known) << "kill " << i << " at " << share << " of the run (seed " << seed
                       << ") left a state that is neither before nor after:\n"
                       << Show(found) << "before:\n"
                       << Show(old) << "after:\n"
                       << Show(after);
    if (!known) break;
    if (!command.output.empty()) {
      const std::string output = OutputOf(command, run.path());
      const bool whole = output == kOldOutput || output == newOutput;
      EXPECT_TRUE(whole) << "kill " << i << " at " << share << " of the run (seed " << seed << ") left "
                         << command.output << " with " << output.size() << " bytes, neither the old "
                         << std::string_view(kOldOutput).size() << " nor the new " << newOutput.size();
      if (!whole) break;
    }
  }
  EXPECT_GT(killedWhileRunning, kKillsPerCommand / 3) << "the kills must land while the command runs";
}

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, CrashSafety, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// `study --csv` (and its other tables) killed at instants spread over its
// run: each file is the one from before the study or the whole new one.
TEST(StudyOutputs, AKillAtAnyInstantLeavesTheOldTablesOrTheNewOnes) {
#ifdef __SANITIZE_ADDRESS__
  const std::string seeds = "1..6";  // the sanitizers run a match some ten times slower
#else
  const std::string seeds = "1..24";
#endif
  TempDir dir;
  const std::vector<std::string> tables{"study.csv", "lives.csv", "minutes.csv"};
  auto study = [&](const std::string& seeds) {
    return std::vector<std::string>{GLOAMREST_BINARY, "study",           "--seeds",     seeds, "--seconds", "30",
                                    "--jobs",         "2",               "--csv",       (dir / tables[0]).string(),
                                    "--lives-csv",    (dir / tables[1]).string(), "--minutes-csv",
                                    (dir / tables[2]).string()};
  };
  auto read = [&] {
    std::vector<std::string> files;
    for (const std::string& t : tables)
      files.push_back(fs::exists(dir / t) ? gloam::testing::ReadFile(dir / t) : "(missing)");
    return files;
  };
  // The quickest of three whole runs (the first start of a binary is slow).
  Clock::duration runTime = Clock::duration::max();
  for (int run = 0; run < 3; ++run) {
    const auto started = Clock::now();
    ChildProcess whole(study(seeds), dir / "out");
    ASSERT_EQ(whole.Wait().exitCode, 0);
    runTime = std::min(runTime, Clock::now() - started);
  }
  const std::vector<std::string> after = read();
  ChildProcess old(study("100..101"), dir / "out");
  ASSERT_EQ(old.Wait().exitCode, 0);
  const std::vector<std::string> before = read();
  ASSERT_NE(before, after);

  const unsigned seed = std::random_device{}();
  std::mt19937 draw(seed);
  std::uniform_real_distribution<double> jitter(0, 1);
  int killedWhileRunning = 0;
  for (int i = 0; i < kKillsPerCommand; ++i) {
    const double share = 0.05 + 1.05 * (i + jitter(draw)) / kKillsPerCommand;
    ChildProcess victim(study(seeds), dir / "out");
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(runTime * share));
    victim.Kill();
    const ChildProcess::Ended ended = victim.Wait();
    if (ended.killed) ++killedWhileRunning;
    const std::vector<std::string> found = read();
    for (std::size_t t = 0; t < tables.size(); ++t)
      EXPECT_TRUE(found[t] == before[t] || found[t] == after[t])
          << tables[t] << " after kill " << i << " at " << share << " of the run (seed " << seed
          << ") is neither the old file nor the new one: " << found[t].size() << " bytes";
    // Put the old tables back, so that each kill starts from them.
    for (std::size_t t = 0; t < tables.size(); ++t) gloam::testing::WriteFile(dir / tables[t], before[t]);
  }
  EXPECT_GT(killedWhileRunning, kKillsPerCommand / 3) << "the kills must land while the study runs";
}

}  // namespace
