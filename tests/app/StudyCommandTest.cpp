// `gloamrest study`: a grid of matches on threads of one process. The same
// options give the same output whatever the job count, and slices of a grid
// merged give what the whole grid gives.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;

constexpr const char* kGrid = "--levels forest,sea --modes classic,bosses --skills 0.3,0.8 --seeds 1..3 --seconds 40";

// A run that does not end within this is taken for a hang (timeout exits 124).
constexpr const char* kHangBound = "timeout 20 ";

class Study : public ::testing::Test {
protected:
  // stdout only; stderr goes to `errors`.
  Outcome Run(const std::string& args) {
    return RunCommand(std::string(kHangBound) + GLOAMREST_BINARY + " " + args + " 2>'" + (dir / "stderr").string() +
                      "'");
  }
  std::string Errors() const { return gloam::testing::ReadFile(dir / "stderr"); }
  std::string File(const std::string& name) const { return gloam::testing::ReadFile(dir / name); }
  std::string Path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }

  gloam::testing::TempDir dir;
};

TEST_F(Study, OneThreadAndEightGiveTheSameSummaryAndRows) {
  const Outcome one = Run(std::string("study ") + kGrid + " --jobs 1 --csv " + Path("one.csv") + " --json");
  const Outcome eight = Run(std::string("study ") + kGrid + " --jobs 8 --csv " + Path("eight.csv") + " --json");
  ASSERT_EQ(one.exitCode, 0) << Errors();
  ASSERT_EQ(eight.exitCode, 0) << Errors();
  EXPECT_EQ(eight.output, one.output);
  EXPECT_EQ(File("eight.csv"), File("one.csv"));

  const nlohmann::json summary = nlohmann::json::parse(one.output);
  EXPECT_EQ(summary["matches"], 24);
  ASSERT_EQ(summary["cells"].size(), 8u);
  for (const auto& cell : summary["cells"]) {
    EXPECT_EQ(cell["matches"], 3);
    EXPECT_TRUE(cell["skill"].is_number());
    EXPECT_TRUE(cell["survivalPerLife"]["mean"].is_number());
    EXPECT_TRUE(cell["survivalPerLife"]["lives"].is_number_integer());
    EXPECT_TRUE(cell["kills"]["plain"].is_number());
    EXPECT_TRUE(cell["score"].is_number());
    EXPECT_TRUE(cell["bossTapsPerFall"].is_number());
  }
  // Bosses only: no plain kills, and deaths by a boss.
  const auto& bosses = summary["cells"][2];
  EXPECT_EQ(bosses["mode"], "bosses");
  EXPECT_EQ(bosses["kills"]["plain"], 0);
  EXPECT_GT(bosses["kills"]["boss"].get<double>(), 0);
  EXPECT_GT(bosses["deathCauses"]["boss attack"].get<int>(), 0);
  // One row per match, and a header.
  const std::string csv = File("one.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 25);
}

TEST_F(Study, SlicesMergedGiveWhatTheWholeGridGives) {
  const Outcome whole = Run(std::string("study ") + kGrid + " --csv " + Path("whole.csv") + " --json");
  ASSERT_EQ(whole.exitCode, 0) << Errors();
  std::string slices;
  for (int k = 1; k <= 3; ++k) {
    const std::string csv = "slice" + std::to_string(k) + ".csv";
    const Outcome slice =
        Run(std::string("study ") + kGrid + " --shard " + std::to_string(k) + "/3 --jobs 2 --csv " + Path(csv));
    ASSERT_EQ(slice.exitCode, 0) << Errors();
    slices += " " + Path(csv);
  }
  const Outcome merged = Run("study merge" + slices + " --csv " + Path("merged.csv") + " --json");
  ASSERT_EQ(merged.exitCode, 0) << Errors();
  EXPECT_EQ(merged.output, whole.output);
  EXPECT_EQ(File("merged.csv"), File("whole.csv"));

  const Outcome table = Run(std::string("study ") + kGrid);
  const Outcome mergedTable = Run("study merge" + slices);
  EXPECT_EQ(mergedTable.output, table.output);
  EXPECT_THAT(table.output, HasSubstr("forest  bosses"));
  EXPECT_THAT(table.output, HasSubstr("Causes of death:"));
}

struct Refusal {
  const char* what;
  const char* args;  // %s: the scratch dir
  const char* says;
};

class StudyRefuses : public Study, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StudyRefuses, WithExitTwoAndASentence) {
  gloam::testing::WriteFile(dir / "notes.txt", "not a study\n");
  gloam::testing::WriteFile(dir / "bad.csv", File("notes.txt"));
  // Outside files that are not study CSVs: a pipe no one writes, a file of
  // 3 GB that takes no room, a folder.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::resize_file((gloam::testing::WriteFile(dir / "sparse.csv", ""), dir / "sparse.csv"),
                               3ull * 1024 * 1024 * 1024);
  std::filesystem::create_directory(dir / "folder");
  ::chmod(dir.path().c_str(), 0755);
  std::string args = GetParam().args;
  for (std::size_t at; (at = args.find("%s")) != std::string::npos;) args.replace(at, 2, dir.path().string());
  const Outcome run = Run(args + " --json");
  EXPECT_EQ(run.exitCode, 2) << Errors();
  const nlohmann::json failure = nlohmann::json::parse(run.output);
  EXPECT_EQ(failure["ok"], false);
  EXPECT_THAT(failure["error"].get<std::string>(), HasSubstr(GetParam().says));
  EXPECT_THAT(Errors(), HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyRefuses,
    ::testing::Values(Refusal{"ShardZero", "study --shard 0/3", "--shard must be K/N"},
                      Refusal{"ShardPastTheEnd", "study --shard 4/3", "--shard must be K/N"},
                      Refusal{"ShardNotANumber", "study --shard half", "--shard must be K/N"},
                      Refusal{"SeedsBackwards", "study --seeds 5..1", "--seeds must be A..B"},
                      Refusal{"SkillOutOfRange", "study --skills 0.5,1.5", "--skills must each be between 0 and 1"},
                      Refusal{"PlotNeitherSvgNorPng", "study --seconds 1 --plot %s/plot.pdf", ".svg or .png"},
                      Refusal{"MergeOfANonCsv", "study merge %s/bad.csv", "is not a study CSV"},
                      Refusal{"MergeOfAMissingFile", "study merge %s/none.csv", "cannot read"},
                      Refusal{"MergeOfAFifo", "study merge %s/fifo", "is a FIFO (named pipe), not a regular file"},
                      Refusal{"MergeOfDevZero", "study merge /dev/zero", "is a device, not a regular file"},
                      Refusal{"MergeOfASparse3GbFile", "study merge %s/sparse.csv", "is larger than 256 MiB"},
                      Refusal{"MergeOfAFolder", "study merge %s/folder", "is a folder"},
                      Refusal{"ShardCountNegative", "study --shard 2/-1", "--shard must be K/N"},
                      Refusal{"ShardCountThatWouldWrap", "study --seeds 1..2 --shard 2/18446744073709551615",
                              "the grid has 2 matches, so N may be at most 2"},
                      Refusal{"ShardCountPastTheGrid", "study --seeds 1..2 --shard 1/3", "N may be at most 2"},
                      Refusal{"SeedsPastTheBound", "study --seeds 1..100000000", "is more than 1000000 seeds"},
                      Refusal{"JobsPastTheBound", "study --jobs 10000", "--jobs 10000 is more than"},
                      // A grid of hours: refused before its first match.
                      Refusal{"CsvInAMissingFolder", "study --seeds 1..100000 --seconds 600 --csv %s/none/x.csv",
                              "cannot write --csv"},
                      Refusal{"CsvThatIsAFolder", "study --seeds 1..100000 --seconds 600 --csv %s/folder",
                              "is a folder"},
                      Refusal{"MergeCsvInAMissingFolder", "study merge %s/bad.csv --csv %s/none/x.csv",
                              "cannot write --csv"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Study, MergeRefusesASliceGivenTwice) {
  ASSERT_EQ(Run("study --seeds 1..2 --seconds 5 --csv " + Path("a.csv")).exitCode, 0) << Errors();
  const Outcome twice = Run("study merge " + Path("a.csv") + " " + Path("a.csv"));
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("is in the files twice"));
}

TEST_F(Study, MergeRefusesACauseThatIsNotUtf8NamingFileAndLineEvenWithJson) {
  ASSERT_EQ(Run("study --modes bosses --skills 0.3 --seeds 1..2 --seconds 30 --csv " + Path("a.csv")).exitCode, 0)
      << Errors();
  std::string csv = File("a.csv");
  const auto at = csv.find("boss attack");
  ASSERT_NE(at, std::string::npos) << csv;
  const auto line = std::count(csv.begin(), csv.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  csv.replace(at, 4, "b\xff\xfe");
  gloam::testing::WriteFile(dir / "a.csv", csv);

  const Outcome run = Run("study merge " + Path("a.csv") + " --json");
  EXPECT_EQ(run.exitCode, 2) << Errors();
  const nlohmann::json failure = nlohmann::json::parse(run.output);  // valid UTF-8, so it parses
  EXPECT_THAT(failure["error"].get<std::string>(),
              HasSubstr("'" + (dir / "a.csv").string() + "' line " + std::to_string(line) + " is not a study row"));
}

TEST_F(Study, AMergeOfLivesPastTheMillisecondGivesTheSameSummaryWhenMergedAgain) {
  ASSERT_EQ(Run("study --modes bosses --skills 0.3 --seeds 1..4 --seconds 30 --csv " + Path("a.csv")).exitCode, 0)
      << Errors();
  // Every time a little past the millisecond, as another tool might write it.
  std::string csv = File("a.csv"), finer;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    finer += csv[i];
    auto digit = [&](std::size_t k) { return std::isdigit(static_cast<unsigned char>(csv[k])) != 0; };
    const bool threeDecimals = i >= 4 && csv[i - 3] == '.' && digit(i - 2) && digit(i - 1) && digit(i);
    if (threeDecimals && (i + 1 == csv.size() || !digit(i + 1))) finer += "4999";
  }
  ASSERT_NE(finer, csv);
  gloam::testing::WriteFile(dir / "finer.csv", finer);

  const Outcome once = Run("study merge " + Path("finer.csv") + " --json --csv " + Path("once.csv"));
  ASSERT_EQ(once.exitCode, 0) << Errors();
  const Outcome twice = Run("study merge " + Path("once.csv") + " --json --csv " + Path("twice.csv"));
  ASSERT_EQ(twice.exitCode, 0) << Errors();
  EXPECT_EQ(twice.output, once.output);
  EXPECT_EQ(File("twice.csv"), File("once.csv"));
  EXPECT_EQ(File("once.csv"), csv) << "kept to the millisecond, the times are the study's own";
}

TEST_F(Study, AThreadThatCannotStartFailsTheCommandWithASentenceAfterTheOthersAreJoined) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit this test sets";
#endif
  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  // Room for the process and a few thread stacks, not for four per core.
  const Outcome run = RunCommand("ulimit -v 400000; " + std::string(GLOAMREST_BINARY) + " study --jobs " +
                                 std::to_string(4 * cores) + " --seeds 1..200 --seconds 1 2>&1");
  if (run.exitCode == 0) GTEST_SKIP() << "this machine started every thread under the limit";
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("could not start thread"));
  EXPECT_THAT(run.output, HasSubstr("give fewer --jobs"));
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("terminate")));
}

}  // namespace
