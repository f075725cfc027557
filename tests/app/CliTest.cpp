// The command line as a user runs it: a real process on a scratch profile.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "economy/SecurePrefs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "platform/services/TempDir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct Outcome {
  int exitCode;
  std::string output;  // stdout and stderr together
};

class Cli : public ::testing::Test {
protected:
  Outcome Gloamrest(const std::string& args) {
    const std::string command =
        std::string(GLOAMREST_BINARY) + " --profile '" + profile.path().string() + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed");
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  gloam::testing::TempDir profile;
};

TEST_F(Cli, PrefsSetGetListAndDeleteThroughTheProfile) {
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
    options.profileDir = profile.path();
    gloam::Engine engine{std::move(options)};
    EXPECT_FALSE(gloam::Prefs::HasKey("coins"));
    EXPECT_TRUE(gloam::Prefs::HasKey(SecurePrefs::HashedName("coins")));
    EXPECT_EQ(SecurePrefs::GetInt("coins"), 120);
  }

  EXPECT_EQ(Gloamrest("prefs delete coins").exitCode, 0);
  const Outcome gone = Gloamrest("prefs get coins");
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_THAT(gone.output, HasSubstr("no secure entry 'coins'"));
}

TEST_F(Cli, AnUnreadableSecureEntryIsShownAsUnreadableNotAsItsDefault) {
  ASSERT_EQ(Gloamrest("prefs set hands 3").exitCode, 0);
  {
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    gloam::Engine engine{std::move(options)};
    gloam::Prefs::SetString(SecurePrefs::HashedName("hands"), "edited by hand");
  }
  const Outcome list = Gloamrest("prefs list");
  EXPECT_THAT(list.output, ::testing::ContainsRegex("hands +secure +\\(unreadable\\)"));
  const Outcome get = Gloamrest("prefs get hands");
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
  const Outcome list = Gloamrest("prefs list");
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_THAT(list.output, Not(HasSubstr("coins")));  // another salt: not found under its name
  EXPECT_EQ(Gloamrest("prefs get coins").exitCode, 1);
}

TEST_F(Cli, PlayRunsTheLevelAndSaysWhatItDid) {
  const Outcome run = Gloamrest("play --level winter --mode bosses --seconds 2 --seed 7 --json");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("\"level\":\"winter\",\"mode\":\"bosses\",\"seed\":7"));
  EXPECT_THAT(run.output, HasSubstr("\"frames\":"));
  EXPECT_THAT(run.output, HasSubstr("\"spawns\":"));
  EXPECT_EQ(Gloamrest("play --level winter --mode bosses --seconds 2 --seed 7 --json").output, run.output);
  EXPECT_NE(Gloamrest("play --level moon").exitCode, 0);
  EXPECT_NE(Gloamrest("play --seconds -1").exitCode, 0);
}

TEST_F(Cli, HelpListsTheCommands) {
  const Outcome run = Gloamrest("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_THAT(run.output, HasSubstr("play"));
  EXPECT_THAT(run.output, HasSubstr("prefs"));
  EXPECT_EQ(Gloamrest("prefs set --help").exitCode, 0);
}

}  // namespace
