// `gloamrest study`: a grid of matches on threads of one process. The same
// options give the same output whatever the job count, and slices of a grid
// merged give what the whole grid gives.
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

class Study : public ::testing::Test {
protected:
  // stdout only; stderr goes to `errors`.
  Outcome Run(const std::string& args) {
    return RunCommand(std::string(GLOAMREST_BINARY) + " " + args + " 2>'" + (dir / "stderr").string() + "'");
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
                      Refusal{"MergeOfAMissingFile", "study merge %s/none.csv", "cannot read"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Study, MergeRefusesASliceGivenTwice) {
  ASSERT_EQ(Run("study --seeds 1..2 --seconds 5 --csv " + Path("a.csv")).exitCode, 0) << Errors();
  const Outcome twice = Run("study merge " + Path("a.csv") + " " + Path("a.csv"));
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("is in the files twice"));
}

}  // namespace
