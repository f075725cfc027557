// `play --timeline` and `study --plot`: pictures written with cairo, SVG or PNG
// by the file's name, with one series for each thing the match or study had.
#include <set>
#include <sstream>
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
using ::testing::StartsWith;

// Runs without a --profile option, which the program does not accept beside --fresh. Stderr is
// dropped so that the output of a --json run can be parsed.
Outcome Fresh(const std::string& args) {
  return RunCommand(std::string(GLOAMREST_BINARY) + " --fresh " + args + " 2>/dev/null");
}

// What a picture file of that name must start with.
std::string Signature(const std::string& file) {
  // A PNG file opens with these eight fixed bytes; an SVG file is XML text and opens with its
  // declaration.
  return file.ends_with(".png") ? std::string("\x89PNG\r\n\x1a\n") : std::string("<?xml");
}

// The series a timeline of these events must hold.
std::set<std::string> ExpectedSeries(const std::string& eventLines) {
  // Health is expected even when there are no events; every other series needs at least one event.
  // The set folds repeats, so ten spawns of one kind still give one series.
  std::set<std::string> series{"health"};
  std::istringstream in(eventLines);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json e = nlohmann::json::parse(line);
    const std::string name = e["event"];
    if (name == "Spawn") series.insert(e["kind"].get<std::string>() + " spawns");
    if (name == "KillZombieEvent") series.insert(e["kind"].get<std::string>() + " kills");
    if (name == "DeathEvent") series.insert("deaths");
    // Two kinds of event share one series here.
    if (name == "SaveMeEvent" || name == "AgainEvent") series.insert("revives and agains");
    // Tested apart from the event's name, so one event can add a skill series besides its own.
    if (e.contains("skill")) series.insert("skill: " + e["skill"].get<std::string>());
  }
  return series;
}

class Timeline : public ::testing::TestWithParam<const char*> {
protected:
  gloam::testing::TempDir dir;
};

TEST_P(Timeline, DrawsEveryKindOfThingTheMatchHad) {
  const std::string picture = (dir / (std::string("match.") + GetParam())).string();
  const std::string events = (dir / "events.jsonl").string();
  // Events and picture come from the same run, so the event file can serve as the measure for the
  // picture. The fixed seed makes the match repeatable.
  const Outcome run = Fresh("play --seconds 120 --seed 2 --bot-skill 0.3 --json --events '" + events +
                          "' --timeline '" + picture + "'");
  ASSERT_EQ(run.exitCode, 0);
  const nlohmann::json out = nlohmann::json::parse(run.output);
  // Read into a set because the order of the series does not matter here; the size check further
  // down then shows that none is listed twice.
  const auto drawn = out["timeline"]["series"].get<std::set<std::string>>();
  const std::set<std::string> expected = ExpectedSeries(gloam::testing::ReadFile(events));
  EXPECT_EQ(drawn, expected);
  // This match has them all: deaths, kills of three kinds, a skill.
  EXPECT_GE(expected.size(), 10u);
  EXPECT_EQ(out["timeline"]["series"].size(), drawn.size());
  const std::string bytes = gloam::testing::ReadFile(picture);
  // A floor that an empty or merely begun picture would not reach, as the signature alone would
  // pass for one.
  EXPECT_GT(bytes.size(), 5000u);
  EXPECT_THAT(bytes, StartsWith(Signature(picture)));
}

INSTANTIATE_TEST_SUITE_P(Formats, Timeline, ::testing::Values("svg", "png"));

class StudyPlot : public ::testing::TestWithParam<const char*> {
protected:
  gloam::testing::TempDir dir;
};

TEST_P(StudyPlot, DrawsASurvivalCurveTwoMinutePanelsAndKillsByKindForEachCell) {
  const std::string picture = (dir / (std::string("study.") + GetParam())).string();
  // Two modes times three skills make six cells. The four seeds add matches to a cell, not cells.
  const Outcome run = Fresh("study --modes classic,bosses --skills 0.2,0.5,0.9 --seeds 1..4 --seconds 60 --json --plot '" +
                          picture + "'");
  ASSERT_EQ(run.exitCode, 0);
  const nlohmann::json out = nlohmann::json::parse(run.output);
  EXPECT_EQ(out["cells"].size(), 6u);
  // Four panels with one series per cell give 24. They are listed panel by panel, so each panel
  // starts at a multiple of six: survival at 0, hazard at 6, kills by kind at 18, each with the
  // same first cell.
  ASSERT_EQ(out["plot"]["series"].size(), 4 * 6u);
  EXPECT_EQ(out["plot"]["series"][0], "survival base forest classic 0.2");
  EXPECT_EQ(out["plot"]["series"][6], "hazard base forest classic 0.2");
  EXPECT_EQ(out["plot"]["series"][18], "kills by kind base forest classic 0.2");
  const std::string bytes = gloam::testing::ReadFile(picture);
  EXPECT_GT(bytes.size(), 5000u);
  EXPECT_THAT(bytes, StartsWith(Signature(picture)));
}

INSTANTIATE_TEST_SUITE_P(Formats, StudyPlot, ::testing::Values("svg", "png"));

TEST(Pictures, ANameThatIsNeitherSvgNorPngIsRefusedBeforeTheMatch) {
  gloam::testing::TempDir dir;
  // The folder exists and could be written to, so the ending of the name is the only reason to
  // refuse.
  const Outcome run = Fresh("play --seconds 600 --json --timeline '" + (dir / "match.pdf").string() + "'");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(nlohmann::json::parse(run.output)["error"].get<std::string>(), HasSubstr(".svg or .png"));
  // The ending is right this time, but the folder is missing. Without --json there is no object to
  // parse, so only the exit code is checked.
  const Outcome nowhere = Fresh("play --seconds 5 --timeline /nonexistent/dir/match.png");
  EXPECT_EQ(nowhere.exitCode, 2);
}

}  // namespace
