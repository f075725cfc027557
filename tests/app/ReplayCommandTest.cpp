// `play --record FILE` and `gloamrest replay FILE`: the match plays again from
// the file alone and gives a byte-identical summary; a damaged replay, or one
// from another version, is refused with a sentence.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;

class Replay : public Cli {
protected:
  // stdout only, on the fixture's profile.
  Outcome Run(const std::string& args) {
    return RunCommand(std::string(GLOAMREST_BINARY) + " --profile '" + profile.path().string() + "' " + args +
                      " 2>'" + (profile / "stderr").string() + "'");
  }
  std::string Errors() const { return gloam::testing::ReadFile(profile / "stderr"); }
  std::string ReplayFile() const { return (profile / "match.replay").string(); }
};

TEST_F(Replay, GivesTheRecordedMatchsSummaryByteForByteOnTheStateItTookUp) {
  // Stored state the match takes up: coins for Red, Red selected, a save-me, a best score.
  for (const char* setup : {"prefs set coins 700", "shop buy red", "energy select red", "shop buy saveme",
                            "play --seconds 20 --seed 3"})
    ASSERT_EQ(Run(setup).exitCode, 0) << setup << "\n" << Errors();

  const Outcome text = Run("play --mode bosses --seconds 90 --seed 8 --bot-skill 0.4 --record '" + ReplayFile() + "'");
  ASSERT_EQ(text.exitCode, 0) << Errors();
  EXPECT_THAT(text.output, HasSubstr("energy Red"));
  const std::string prefsBefore = Run("prefs list").output;

  const Outcome again = Run("replay '" + ReplayFile() + "'");
  ASSERT_EQ(again.exitCode, 0) << Errors();
  EXPECT_EQ(again.output, text.output);
  EXPECT_EQ(Run("prefs list").output, prefsBefore) << "a replay leaves the profile alone";

  // The same for the JSON summary, and on a profile that has nothing stored.
  const Outcome json = RunCommand(std::string(GLOAMREST_BINARY) + " --fresh play --level winter --seconds 60 --seed 2 " +
                                  "--json --record '" + ReplayFile() + "'");
  ASSERT_EQ(json.exitCode, 0) << Errors();
  const Outcome jsonAgain = RunCommand(std::string(GLOAMREST_BINARY) + " replay '" + ReplayFile() + "' --json");
  EXPECT_EQ(jsonAgain.output, json.output);
  EXPECT_EQ(nlohmann::json::parse(jsonAgain.output)["level"], "winter");
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> change;
  const char* says;
};

class ReplayRefuses : public Replay, public ::testing::WithParamInterface<Damage> {};

TEST_P(ReplayRefuses, WithExitTwoAndASentence) {
  ASSERT_EQ(Run("play --seconds 20 --seed 4 --record '" + ReplayFile() + "'").exitCode, 0) << Errors();
  std::string bytes = gloam::testing::ReadFile(ReplayFile());
  GetParam().change(bytes);
  gloam::testing::WriteFile(ReplayFile(), bytes);
  const Outcome run = Run("replay '" + ReplayFile() + "' --json");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr(GetParam().says));
  const nlohmann::json failure = nlohmann::json::parse(run.output);
  EXPECT_EQ(failure["ok"], false);
  EXPECT_THAT(failure["error"].get<std::string>(), HasSubstr(GetParam().says));
}

void Replace(std::string& bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayRefuses,
    ::testing::Values(
        Damage{"ASeedChanged", [](std::string& b) { Replace(b, "\"seed\":4", "\"seed\":5"); },
               "is damaged (its checksum does not match)"},
        Damage{"AnInputFlipped",
               [](std::string& b) {
                 const std::size_t at = b.find("\"input\":[[") + 10;
                 b[at] = b[at] == '9' ? '8' : static_cast<char>(b[at] + 1);
               },
               "is damaged"},
        Damage{"Truncated", [](std::string& b) { b.resize(b.size() / 2); }, "is damaged (it is not whole JSON)"},
        Damage{"ChecksumGone", [](std::string& b) { Replace(b, "\"checksum\"", "\"checksun\""); },
               "its checksum is missing"},
        Damage{"AnotherVersion", [](std::string& b) { Replace(b, "\"version\":\"", "\"version\":\"9."); },
               "a match replays only on the version that recorded it"},
        Damage{"NotAReplay", [](std::string& b) { b = "{\"level\":\"forest\"}"; }, "is not a replay file"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Replay, AMissingFileIsRefused) {
  const Outcome run = Run("replay '" + (profile / "none.replay").string() + "'");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("cannot read the replay file"));
}

}  // namespace
