// The command line as a user runs it: a real process on a scratch profile.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;

TEST_F(Cli, PrefsSetGetListAndDeleteThroughTheProfile) {
  // Each Gloamrest call is a process of its own, so a value read by a later one must have come
  // from the profile on disk. No --type is given: the listing below shows coins and energy kept as
  // secure, score as int and mainVolume as float.
  EXPECT_EQ(Gloamrest("prefs set coins 120").exitCode, 0);
  EXPECT_EQ(Gloamrest("prefs set score 5").exitCode, 0);
  EXPECT_EQ(Gloamrest("prefs set energy 110.1").exitCode, 0);
  EXPECT_EQ(Gloamrest("prefs set mainVolume 0.5").exitCode, 0);

  const Outcome get = Gloamrest("prefs get coins");
  EXPECT_EQ(get.exitCode, 0);
  EXPECT_EQ(get.output, "120\n");

  const Outcome list = Gloamrest("prefs list");
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_THAT(list.output, ::testing::ContainsRegex("coins +secure +120"));
  EXPECT_THAT(list.output, ::testing::ContainsRegex("energy +secure +110.1"));
  EXPECT_THAT(list.output, ::testing::ContainsRegex("score +int +5"));
  EXPECT_THAT(list.output, ::testing::ContainsRegex("mainVolume +float +0.5"));

  {
    // The secure entry really is stored under its hashed name, encrypted.
    gloam::EngineOptions options;
    // This engine opens the same profile in the test's process; the block ends it before the next
    // command runs on those files.
    options.profileDir = profile.path();
    gloam::Engine engine{std::move(options)};
    EXPECT_FALSE(gloam::Prefs::HasKey("coins"));
    EXPECT_TRUE(gloam::Prefs::HasKey(SecurePrefs::HashedName("coins")));
    EXPECT_EQ(SecurePrefs::GetInt("coins"), 120);
  }

  EXPECT_EQ(Gloamrest("prefs delete coins").exitCode, 0);
  const Outcome gone = Gloamrest("prefs get coins");
  // Exit code 1 means that the command refused the key or value; the tests below expect 2 when a
  // file of the profile itself cannot be used.
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_THAT(gone.output, HasSubstr("no secure entry 'coins'"));
}

TEST_F(Cli, AnUnreadableSecureEntryIsShownAsUnreadableNotAsItsDefault) {
  ASSERT_EQ(Gloamrest("prefs set hands 3").exitCode, 0);
  {
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    gloam::Engine engine{std::move(options)};
    // Writing through Prefs under the hashed name goes around the encryption, so SecurePrefs finds
    // an entry there that it cannot read.
    gloam::Prefs::SetString(SecurePrefs::HashedName("hands"), "edited by hand");
  }
  const Outcome list = Gloamrest("prefs list");
  EXPECT_THAT(list.output, ::testing::ContainsRegex("hands +secure +\\(unreadable\\)"));
  const Outcome get = Gloamrest("prefs get hands");
  // A fallback to the default would print a number and look like a stored value.
  EXPECT_EQ(get.exitCode, 1);
  EXPECT_THAT(get.output, HasSubstr("unreadable"));
}

TEST_F(Cli, RefusesValuesOfTheWrongTypeAndMissingKeys) {
  const Outcome bad = Gloamrest("prefs set coins lots");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_THAT(bad.output, HasSubstr("whole number"));
  EXPECT_EQ(Gloamrest("prefs set anything 1.5 --type float").exitCode, 0);
  EXPECT_EQ(Gloamrest("prefs get anything").output, "1.5\n");
  const Outcome missing = Gloamrest("prefs get nothing");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.output, HasSubstr("no entry 'nothing'"));
  EXPECT_NE(Gloamrest("prefs set coins 1 --type date").exitCode, 0);
}

TEST_F(Cli, AFileThatIsNotAPreferenceDatabaseIsNamedAndLeftAlone) {
  const std::string garbage = "this is not a database, it is a letter to the future\n";
  gloam::testing::WriteFile(profile / "prefs.sqlite", garbage);
  const Outcome run = Gloamrest("prefs list");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.output, HasSubstr("prefs.sqlite"));
  EXPECT_THAT(run.output, HasSubstr("not a preference database"));
  // The bytes are compared because opening the file as a new database could have overwritten the
  // letter.
  EXPECT_EQ(gloam::testing::ReadFile(profile / "prefs.sqlite"), garbage);
}

TEST_F(Cli, BadSettingsNameTheSetting) {
  gloam::testing::WriteFile(profile / "settings.toml", "[secure_prefs]\nkey = \"12345\"\n");
  const Outcome run = Gloamrest("prefs list");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.output, HasSubstr("settings.toml"));
  EXPECT_THAT(run.output, HasSubstr("secure_prefs.key"));
}

TEST_F(Cli, OtherSettingsMakeOtherSecureNames) {
  ASSERT_EQ(Gloamrest("prefs set coins 7").exitCode, 0);
  gloam::testing::WriteFile(profile / "settings.toml", "[secure_prefs]\nsalt = \"otherSLT\"\n");
  // The coins entry is still in the store, but its name was hashed with the first salt, so hashing
  // "coins" with the new one leads elsewhere. The listing itself still succeeds.
  const Outcome list = Gloamrest("prefs list");
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_THAT(list.output, Not(HasSubstr("coins")));  // another salt: not found under its name
  EXPECT_EQ(Gloamrest("prefs get coins").exitCode, 1);
}

TEST_F(Cli, PlayRunsTheLevelAndSaysWhatItDid) {
  const Outcome run = Gloamrest("play --level winter --mode bosses --seconds 20 --seed 7 --json");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto j = nlohmann::json::parse(run.output);
  EXPECT_EQ(j["level"], "winter");
  EXPECT_EQ(j["mode"], "bosses");
  for (const char* key : {"gameSeconds", "frames", "score", "bestScore", "kills", "deaths", "revives", "pickups",
                          "skillsUsed", "grabsBroken", "coinsEarned", "hitsTaken", "spawns", "deathTimes"})
    EXPECT_TRUE(j.contains(key)) << key;
  for (const auto& [name, count] : j["spawns"].items())
    EXPECT_TRUE(name == "ZombieBoss" || name == "HpItem") << "bosses only, and pickups: " << name;
  // The second run needs a fresh profile: the first has stored its best score and kill count, and
  // a run that began from those could report another bestScore.
  gloam::testing::TempDir other;
  EXPECT_EQ(GloamrestIn(other, "play --level winter --mode bosses --seconds 20 --seed 7 --json").output, run.output)
      << "same seed, options and profile, same bytes";
  EXPECT_NE(Gloamrest("play --level moon").exitCode, 0);
  EXPECT_NE(Gloamrest("play --seconds -1").exitCode, 0);
  EXPECT_NE(Gloamrest("play --bot-skill 2").exitCode, 0);
}

TEST_F(Cli, AStrongBotOutlivesAWeakOneAndTheProfileKeepsTheBest) {
  const auto weak = nlohmann::json::parse(Gloamrest("play --seconds 40 --seed 3 --bot-skill 0 --json").output);
  const auto strong = nlohmann::json::parse(Gloamrest("play --seconds 40 --seed 3 --bot-skill 1 --json").output);
  // The weak bot must die at least once, or the strong one could not have fewer deaths.
  EXPECT_GE(weak["deaths"].get<int>(), 1);
  EXPECT_LT(strong["deaths"].get<int>(), weak["deaths"].get<int>());
  EXPECT_GT(strong["kills"]["total"].get<int>(), weak["kills"]["total"].get<int>());
  const int sum = strong["kills"]["plain"].get<int>() + strong["kills"]["jumping"].get<int>() +
                  strong["kills"]["boss"].get<int>();
  EXPECT_EQ(sum, strong["kills"]["total"].get<int>());
  // Both matches share one profile, so the stored score is the better of the two, and the second
  // run's bestScore already takes the first into account.
  EXPECT_EQ(Gloamrest("prefs get score").output, std::to_string(strong["bestScore"].get<int>()) + "\n");
  // Two matches added to this counter, so only its sign is checked; the next test, with one match,
  // checks the exact number.
  EXPECT_GT(std::stoi(Gloamrest("prefs get CountZombie").output), 0) << "the kill count is kept";
}

TEST_F(Cli, AMinuteOfAutoplayAgreesWithTheEventsItLogged) {
  // The command runs through a shell, so the quotes keep a path with spaces as one argument.
  const std::string file = (profile / "events.jsonl").string();
  const Outcome run = Gloamrest("play --seconds 60 --seed 5 --bot-skill 0.3 --events '" + file + "' --json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string text = gloam::testing::ReadFile(file);
  std::istringstream lines(text);
  std::string line;
  int kills = 0;
  int count = 0;
  int deaths = 0;
  int revives = 0;
  double last = 0;
  while (std::getline(lines, line)) {
    const auto e = nlohmann::json::parse(line);
    ASSERT_TRUE(e.contains("frame") && e.contains("time") && e.contains("event")) << line;
    // Equal times pass, since several events can fall in one frame.
    EXPECT_GE(e["time"].get<double>(), last) << "in order";
    last = e["time"].get<double>();
    if (e["event"] == "KillZombieEvent") ++kills;
    if (e["event"] == "DeathEvent") ++deaths;
    if (e["event"] == "SaveMeEvent") ++revives;
    ++count;
  }
  const auto summary = nlohmann::json::parse(run.output);
  // An empty log would leave all the counts at 0; these two lines make sure that the comparisons
  // below are about real events.
  EXPECT_GT(count, 0);
  EXPECT_GT(kills, 0);
  EXPECT_EQ(kills, summary["kills"]["total"].get<int>());
  EXPECT_EQ(deaths, summary["deaths"].get<int>());
  EXPECT_EQ(revives, summary["revives"].get<int>());
  EXPECT_LE(summary["score"].get<int>(), summary["frames"].get<int>()) << "one point per frame at most";
  EXPECT_GE(summary["bestScore"].get<int>(), summary["score"].get<int>());
  EXPECT_EQ(Gloamrest("prefs get score").output, std::to_string(summary["bestScore"].get<int>()) + "\n");
  EXPECT_EQ(Gloamrest("prefs get CountZombie").output, std::to_string(kills) + "\n") << "a fresh profile counts this match";
  // A log that cannot be created fails the command, so that a match without its log is not taken
  // for a success.
  EXPECT_NE(Gloamrest("play --seconds 1 --events /nonexistent/dir/e.jsonl").exitCode, 0);
}

TEST_F(Cli, HelpListsTheCommands) {
  const Outcome run = Gloamrest("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_THAT(run.output, HasSubstr("play"));
  EXPECT_THAT(run.output, HasSubstr("prefs"));
  // Help for a subcommand succeeds without the key and value that `prefs set` otherwise takes.
  EXPECT_EQ(Gloamrest("prefs set --help").exitCode, 0);
}

TEST_F(Cli, AMissingOrUnknownChoiceNamesTheChoices) {
  // Three ways to go wrong: a choice that does not exist (backup load), a command without its
  // choice (shop) and no command at all (the empty string). Each must fail and list what can
  // follow at that level, so the last one names the top commands.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"backup load", "'gloamrest backup' takes one of: save, restore"},
      {"shop", "'gloamrest shop' takes one of: show, buy, buy-coins"},
      {"", "'gloamrest' takes one of: play, prefs"},
  };
  for (const auto& [args, expected] : cases) {
    const Outcome run = Gloamrest(args);
    EXPECT_NE(run.exitCode, 0) << args;
    EXPECT_THAT(run.output, HasSubstr(expected)) << args;
  }
}

TEST_F(Cli, TheGamesPlainLogLinesShowOnlyWhenAskedFor) {
  // The shop's store initialisation logs a plain line in the menu.
  EXPECT_THAT(Gloamrest("shop show").output, Not(HasSubstr("OnInitialized")));
  // The flag belongs to the program, not to `shop show`, so it stands before the command. This
  // second run proves that the line is logged at all; without it the check above would pass even
  // if the shop never wrote it.
  EXPECT_THAT(Gloamrest("--verbose shop show").output, HasSubstr("[log] OnInitialized: PASS"));
}

}  // namespace
