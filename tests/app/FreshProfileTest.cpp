// `--fresh`: a throw-away profile whose in-memory stores start empty and are
// dropped, so a result depends only on the options.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CliFixture.h"

namespace {

using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;

class Fresh : public ::testing::Test {
protected:
  // Runs with the default profile dir inside a scratch home, so a write to any
  // profile would show there.
  Outcome Run(const std::string& args) {
    return RunCommand("XDG_DATA_HOME='" + home.path().string() + "' " GLOAMREST_BINARY " " + args + " 2>&1");
  }
  bool HomeIsEmpty() const { return std::filesystem::is_empty(home.path()); }

  gloam::testing::TempDir home;
};

TEST_F(Fresh, TheSameMatchGivesTheSameResultAndLeavesNoProfile) {
  const Outcome first = Run("--fresh play --seconds 30 --seed 4 --json");
  const Outcome second = Run("play --seconds 30 --seed 4 --json --fresh");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(second.output, first.output);
  EXPECT_TRUE(HomeIsEmpty());

  // On a real profile a later match sees an earlier one's best score.
  ASSERT_EQ(Run("play --seconds 40 --seed 4 --json").exitCode, 0);
  const Outcome stored = Run("play --seconds 30 --seed 4 --json");
  EXPECT_NE(stored.output, first.output);
  EXPECT_FALSE(HomeIsEmpty());
}

TEST_F(Fresh, EveryCommandStartsEmptyAndStoresNothing) {
  EXPECT_EQ(Run("--fresh prefs set coins 500").exitCode, 0);
  EXPECT_THAT(Run("--fresh prefs get coins").output, ::testing::HasSubstr("no secure entry 'coins'"));
  EXPECT_THAT(Run("--fresh shop buy red").output, ::testing::HasSubstr("not enough coins"));
  EXPECT_EQ(Run("--fresh settings set fps 30").exitCode, 0);
  EXPECT_THAT(Run("--fresh settings show").output, ::testing::ContainsRegex("fps +60"));
  EXPECT_TRUE(HomeIsEmpty());
}

TEST_F(Fresh, CannotBeGivenWithAProfile) {
  const Outcome both = Run("--fresh --profile '" + home.path().string() + "' prefs list");
  EXPECT_NE(both.exitCode, 0);
  EXPECT_THAT(both.output, ::testing::HasSubstr("--fresh"));
}

}  // namespace
