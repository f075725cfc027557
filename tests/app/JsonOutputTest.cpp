// Every command that prints a result prints it as one JSON object with
// --json, numbers as numbers; a failure is an object with ok false and error.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;

// stdout only, on a scratch profile.
Outcome Stdout(const gloam::testing::TempDir& profile, const std::string& args) {
  // The path stands in single quotes, so the shell keeps it whole even with a space in it, while
  // args stays unquoted and is split into words. Dropping stderr leaves only the text that the
  // tests hand to the JSON parser.
  return RunCommand(std::string(GLOAMREST_BINARY) + " --profile '" + profile.path().string() + "' " + args +
                    " 2>/dev/null");
}

// One command line and the JSON pointers its result must resolve. A pointer such as
// /badges/0/kills goes through the first element of an array, so that array must not be empty.
struct Result {
  const char* args;
  std::vector<const char*> numbers;  // JSON pointers that must hold numbers
  std::vector<const char*> others;   // JSON pointers that must be there
};

// Each case gets a fixture of its own and so a new profile; a row that buys or deletes something
// cannot change what another row sees.
class JsonResult : public ::testing::TestWithParam<Result> {
protected:
  // The order matters: the coins must be stored before the two purchases that spend them, and what
  // is left must still pay for the "shop buy shield" row. Red has to be bought for "energy select
  // red", and the backup has to exist for "backup restore". A failed step ends the setup, and the
  // test body is then skipped.
  void SetUp() override {
    // Something in every store: coins, a stock, Red, a best score, a backup.
    for (const char* setup : {"prefs set coins 900", "prefs set mainVolume 0.5", "shop buy red", "shop buy hand",
                              "settings set fps 30", "backup save"})
      ASSERT_EQ(Stdout(profile, setup).exitCode, 0) << setup;
  }
  gloam::testing::TempDir profile;
};

TEST_P(JsonResult, IsOneObjectWithTypedNumbers) {
  const Result& r = GetParam();
  const Outcome run = Stdout(profile, std::string(r.args) + " --json");
  ASSERT_EQ(run.exitCode, 0) << r.args << "\n" << run.output;
  // parse throws on empty output and on text after the first value, so this line also proves that
  // stdout holds a single JSON document.
  const nlohmann::json out = nlohmann::json::parse(run.output);
  ASSERT_TRUE(out.is_object()) << run.output;
  // at throws when the pointer leads nowhere, so a missing field fails the test just as a number
  // printed as text does.
  for (const char* pointer : r.numbers)
    EXPECT_TRUE(out.at(nlohmann::json::json_pointer(pointer)).is_number()) << r.args << " " << pointer << "\n" << out;
  // contains asks only whether the place exists; its type is left open.
  for (const char* pointer : r.others) EXPECT_TRUE(out.contains(nlohmann::json::json_pointer(pointer))) << pointer;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, JsonResult,
    ::testing::Values(
        Result{"shop show", {"/coins", "/hands", "/shields", "/spears", "/saveme"}, {"/energiesOwned", "/energySelected"}},
        Result{"shop buy shield", {"/coins", "/shields"}, {"/bought"}},
        Result{"energy show", {}, {"/selected", "/owned", "/notOwned"}},
        Result{"energy select red", {}, {"/selected"}},
        Result{"achievements", {"/kills", "/bestScore", "/badges/0/kills"}, {"/dance", "/badges/0/earned"}},
        Result{"prefs list", {"/entries/0/value"}, {"/entries/0/key"}},
        Result{"prefs get coins", {"/value"}, {"/key"}},
        Result{"prefs get mainVolume", {"/value"}, {"/type"}},
        Result{"prefs set score 12", {"/value"}, {"/key"}},
        Result{"prefs delete mainVolume", {}, {"/deleted"}},
        Result{"settings show", {"/mainVolume", "/musicVolume", "/fps"}, {"/effects", "/shadows", "/resolution"}},
        Result{"settings set musicVolume 0.25", {"/value"}, {"/saved"}},
        Result{"backup save", {"/record/bestScore", "/record/hands"}, {"/saved"}},
        Result{"backup restore", {"/record/kills"}, {"/restored"}},
        Result{"share twitter", {}, {"/link", "/opened"}},
        Result{"play --seconds 10", {"/score", "/frames", "/kills/total", "/lives/0/seconds", "/settings/frameRateCap"},
               {"/scoreIs", "/deathCauses"}},
        Result{"study --seconds 10 --seeds 1..2",
               {"/matches", "/cells/0/survival/censored", "/cells/0/score/mean", "/cells/0/kills/total/low"},
               {"/cells/0/survival/text", "/intervals"}}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, so the rest is
      // dropped: "prefs set score 12" becomes prefssetscore12. Two rows that come out alike would
      // clash, so a new row must differ in its first 40 kept characters.
      std::string name;
      for (const char* c = info.param.args; *c && name.size() < 40; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// A command line that must fail, its exit code, and a part of the sentence expected under "error".
struct Failure {
  const char* args;
  int exitCode;
  const char* says;
};

// There is no setup here on purpose: the empty profile is what makes "shop buy red" too dear and
// leaves "backup restore" with nothing to restore.
class JsonFailure : public ::testing::TestWithParam<Failure> {
protected:
  gloam::testing::TempDir profile;
};

TEST_P(JsonFailure, IsAnObjectWithOkFalseAndTheSentence) {
  const Failure& f = GetParam();
  const Outcome run = Stdout(profile, std::string(f.args) + " --json");
  // This check does not stop the test, so a wrong exit code still lets the error object be
  // examined.
  EXPECT_EQ(run.exitCode, f.exitCode) << f.args;
  const nlohmann::json out = nlohmann::json::parse(run.output);
  EXPECT_EQ(out["ok"], false);
  EXPECT_THAT(out["error"].get<std::string>(), HasSubstr(f.says));
}

// The rows cover the three failing exit codes 1, 2 and 64. The ntp row asks the local machine, so
// it needs no outside server.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, JsonFailure,
    ::testing::Values(Failure{"shop buy red", 1, "not enough coins"},
                      Failure{"prefs get nothingHere", 1, "no entry 'nothingHere'"},
                      Failure{"energy select black", 1, "is not owned"},
                      Failure{"backup restore", 1, "nothing was restored"},
                      Failure{"time ntp --host 127.0.0.1 --port 9", 1, "no reply"},
                      Failure{"play --seconds 0", 2, "--seconds must be"},
                      Failure{"play --level mars", 64, "mars"},
                      Failure{"nonsense", 64, "takes one of: play"}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.args; *c && name.size() < 40; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// The conventions of the command line around the results.
TEST(CommandLine, VersionHelpAndExitCodes) {
  const Outcome version = RunCommand(std::string(GLOAMREST_BINARY) + " --version");
  EXPECT_EQ(version.exitCode, 0);
  // MatchesRegex must match the whole output, so an extra line or a missing newline fails too.
  EXPECT_THAT(version.output, ::testing::MatchesRegex("gloamrest [0-9]+\\.[0-9]+\\.[0-9]+\n"));

  const Outcome help = RunCommand(std::string(GLOAMREST_BINARY) + " --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.output, HasSubstr("Exit codes: 0 done, 1 refused"));
  EXPECT_THAT(help.output, HasSubstr("64"));

  // Each of these is wrong in its form: no command, no subcommand, an unknown one, an option
  // without its value, a job count of zero, and --fresh together with --profile. All must give 64,
  // unlike "play --seconds 0" in the table above, which gives 2.
  for (const char* usage : {"", "shop", "shop sell red", "play --seconds", "study --jobs 0", "--fresh --profile x prefs list"})
    EXPECT_EQ(RunCommand(std::string(GLOAMREST_BINARY) + " " + usage + " 2>/dev/null").exitCode, 64) << usage;
}

TEST(CommandLine, GlobalOptionsMayFollowTheCommand) {
  gloam::testing::TempDir profile;
  // The leading space lets the option be appended straight after a command.
  const std::string where = " --profile '" + profile.path().string() + "'";
  ASSERT_EQ(RunCommand(std::string(GLOAMREST_BINARY) + " prefs set score 7" + where).exitCode, 0);
  const Outcome read = RunCommand(std::string(GLOAMREST_BINARY) + " prefs get score --json" + where);
  // The comparison is with the number 7; the text "7" would not be equal.
  EXPECT_EQ(nlohmann::json::parse(read.output)["value"], 7);
  // -v after the command shows the game's own lines; without it they stay out.
  const Outcome quiet = RunCommand(std::string(GLOAMREST_BINARY) + " shop show" + where + " 2>&1");
  // Both runs merge stderr into the output, so the log marker is found, or proved absent,
  // whichever stream it would use.
  const Outcome verbose = RunCommand(std::string(GLOAMREST_BINARY) + " shop show -v" + where + " 2>&1");
  EXPECT_THAT(quiet.output, ::testing::Not(HasSubstr("[log]")));
  EXPECT_THAT(verbose.output, HasSubstr("[log]"));
}

}  // namespace
