// A player's whole journey on one fresh profile, through the command line as a
// user runs it: a match, the shop, an energy, the next match with it,
// achievements, a backup and its restore, and settings seen in the next match.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CliFixture.h"

using ::testing::HasSubstr;

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;

class Journey : public Cli {
protected:
  // Runs a command that must succeed and gives its output.
  std::string Ok(const std::string& args) {
    const Outcome run = Gloamrest(args);
    EXPECT_EQ(run.exitCode, 0) << args << "\n" << run.output;
    return run.output;
  }
  nlohmann::json Play(const std::string& args) {
    const std::string output = Ok("play --seconds 60 --seed 11 --json " + args);
    return nlohmann::json::parse(output);
  }
  int Stored(const std::string& key) { return std::stoi(Ok("prefs get " + key)); }
};

TEST_F(Journey, FromAFreshProfileThroughShopEnergyAchievementsBackupAndSettings) {
  // 1. A bot match in the forest: the best score and the kills are stored.
  const nlohmann::json first = Play("--level forest");
  const int firstKills = first["kills"]["total"];
  ASSERT_GT(firstKills, 0);
  EXPECT_EQ(first["settings"]["energy"], "Blue");
  EXPECT_EQ(first["settings"]["effects"], true) << "effects are on until the player turns them off";
  EXPECT_EQ(Stored("score"), first["bestScore"].get<int>());
  EXPECT_EQ(Stored("CountZombie"), firstKills);
  const int earned = first["coinsEarned"];
  EXPECT_EQ(Stored("coins"), earned);

  // 2. Coins bought from the store and spent in the shop: Red and a hand.
  EXPECT_THAT(Ok("shop buy-coins 500"), HasSubstr("Bought 500 coins"));
  Ok("shop buy-coins 100");
  Ok("shop buy red");
  Ok("shop buy hand");
  const int coinsAfterShopping = earned + 600 - 500 - 2;
  EXPECT_EQ(Stored("coins"), coinsAfterShopping);
  const std::string shop = Ok("shop show");
  EXPECT_THAT(shop, HasSubstr("coins: " + std::to_string(coinsAfterShopping)));
  EXPECT_THAT(shop, HasSubstr("hands: 1"));
  EXPECT_THAT(shop, HasSubstr("energies owned: Blue, Red"));

  // 3. Red selected: the next match counts every boss tap as Red does.
  Ok("energy select red");
  EXPECT_THAT(Ok("energy show"), HasSubstr("selected: Red"));
  const nlohmann::json bosses = Play("--level forest --mode bosses");
  EXPECT_EQ(bosses["mode"], "bosses");
  EXPECT_EQ(bosses["settings"]["energy"], "Red");
  EXPECT_EQ(bosses["kills"]["plain"], 0);
  const std::vector<int> taps = bosses["bossTapsPerFall"];
  ASSERT_FALSE(taps.empty()) << "the bot tapped bosses down";
  EXPECT_EQ(*std::max_element(taps.begin(), taps.end()), 4) << "a Red boss falls at the fourth tap";
  const int allKills = firstKills + bosses["kills"]["total"].get<int>();
  // The game counts one past a kill milestone (50) when it reaches it.
  const int counted = Stored("CountZombie");
  EXPECT_GE(counted, allKills);
  EXPECT_LE(counted, allKills + 1);

  // 4. Achievements show the kills of both matches.
  const std::string achievements = Ok("achievements");
  EXPECT_THAT(achievements, HasSubstr("count zombie: " + std::to_string(counted)));
  EXPECT_THAT(achievements, HasSubstr("best score: " + std::to_string(Stored("score"))));
  EXPECT_THAT(achievements, HasSubstr(counted >= 50 ? "kill 50: earned, 50/50"
                                                    : "kill 50: not earned, " + std::to_string(counted) + "/50"));

  // 5. A backup, another purchase, and the restore: the stock comes back, the coins stay.
  Ok("backup save");
  Ok("shop buy-coins 100");
  Ok("shop buy hand");
  EXPECT_THAT(Ok("shop show"), HasSubstr("hands: 2"));
  const int coinsBeforeRestore = Stored("coins");
  Ok("backup restore");
  const std::string restored = Ok("shop show");
  EXPECT_THAT(restored, HasSubstr("hands: 1"));
  EXPECT_THAT(restored, HasSubstr("energy selected: Red"));
  EXPECT_EQ(Stored("coins"), coinsBeforeRestore);

  // 6. Settings changed in the panel and seen in the next match.
  Ok("settings set effects off");
  Ok("settings set fps 30");
  Ok("settings set musicVolume 0.5");
  const nlohmann::json last = Play("--level winter");
  EXPECT_EQ(last["settings"]["effects"], false);
  EXPECT_EQ(last["settings"]["frameRateCap"], 30);
  EXPECT_EQ(last["settings"]["musicVolume"], 0.5);
  // A minute of game time at 30 frames a second (the death screens add a few real-time frames).
  EXPECT_GE(last["frames"].get<int>(), 60 * 30);
  EXPECT_LT(last["frames"].get<int>(), 60 * 60);
  EXPECT_EQ(last["mode"], "classic");
  EXPECT_EQ(Stored("Mode"), 0) << "the classic button was pressed for this match";
}

}  // namespace
