// shop, energy and backup as a user runs them: the real binary on a scratch
// profile, pressing the built-in menu's widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "app/CliFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using gloamrest::testing::Outcome;

// What the profile holds, read back outside the binary.
struct Progress {
  // The zeros are also what an absent entry reads as, so Progress{} equals what Stored gives for a
  // fresh profile.
  std::int32_t coins = 0;
  std::int32_t hands = 0;
  std::int32_t shields = 0;
  std::int32_t spears = 0;
  std::int32_t saveme = 0;
  // The text is three ownership digits for Blue, Red and Black, a dot, and the index of the
  // selected one: "101.2" owns Blue and Black and has Black selected. Absent is kept apart from
  // "100.0", though the commands show both as Blue only.
  std::optional<std::string> energy = std::nullopt;  // none: absent
  std::int32_t score = 0;
  std::int32_t kills = 0;
  // Compares every member, so a check against a whole Progress also catches a write to an entry
  // the test did not expect to change.
  friend bool operator==(const Progress&, const Progress&) = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print both sides of a failed
// comparison.
void PrintTo(const Progress& p, std::ostream* os) {
  *os << "coins " << p.coins << ", hands " << p.hands << ", shields " << p.shields << ", spears " << p.spears
      << ", saveme " << p.saveme << ", energy " << p.energy.value_or("(absent)") << ", score " << p.score
      << ", kills " << p.kills;
}

// Tests alternate between this process and the binary: they seed the profile, run a command, then
// read the result back. Each access opens its own engine and closes it before returning, so no
// engine of the test is open over the profile while a command runs.
class EconomyCli : public gloamrest::testing::Cli {
protected:
  // Runs `work` on an engine over the scratch profile, as the binary would see it.
  void InProfile(const std::function<void(gloam::Engine&)>& work) {
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    gloam::Engine engine{std::move(options)};
    work(engine);
    // Saved while the local engine still exists; it is destroyed at the closing brace, and the
    // next command has to find these values in the profile.
    gloam::Prefs::Save();
  }
  // Numbers left out of the initializer are written as zero, not kept. An absent energy is
  // different: the stored record is neither changed nor deleted, so a second Put in one test keeps
  // the energies owned so far.
  void Put(const Progress& p) {
    InProfile([&](gloam::Engine&) {
      SecurePrefs::SetInt(keys::Coins, p.coins);
      SecurePrefs::SetInt(keys::Hands, p.hands);
      SecurePrefs::SetInt(keys::Shields, p.shields);
      SecurePrefs::SetInt(keys::Spears, p.spears);
      SecurePrefs::SetInt(keys::SaveMe, p.saveme);
      if (p.energy) SecurePrefs::SetString(keys::Energy, *p.energy);
      gloam::Prefs::SetInt(keys::Score, p.score);
      gloam::Prefs::SetInt(keys::CountZombie, p.kills);
    });
  }
  // Opens the profile anew on each call, so it reports what the last command left there and
  // nothing remembered from Put.
  Progress Stored() {
    Progress p;
    InProfile([&](gloam::Engine&) {
      p.coins = SecurePrefs::GetInt(keys::Coins);
      p.hands = SecurePrefs::GetInt(keys::Hands);
      p.shields = SecurePrefs::GetInt(keys::Shields);
      p.spears = SecurePrefs::GetInt(keys::Spears);
      p.saveme = SecurePrefs::GetInt(keys::SaveMe);
      // The key is tested first, so that an entry never written gives none instead of some default
      // text.
      if (SecurePrefs::HasKey(keys::Energy)) p.energy = SecurePrefs::GetString(keys::Energy);
      p.score = gloam::Prefs::GetInt(keys::Score);
      p.kills = gloam::Prefs::GetInt(keys::CountZombie);
    });
    return p;
  }
  // Writes the text as it is into record "1", the one `backup save` fills, so a test can plant a
  // damaged backup. There is no counterpart that removes the record.
  void PutBackup(const std::string& text) {
    InProfile([&](gloam::Engine& engine) { engine.secure().Write("1", text); });
  }
  std::string Backup() {
    std::string text;
    InProfile([&](gloam::Engine& engine) { text = engine.secure().Read("1"); });
    return text;
  }
};

// --- shop ---------------------------------------------------------------------

TEST_F(EconomyCli, ShopShowPrintsTheBalanceTheStocksAndTheEnergies) {
  Outcome fresh = Gloamrest("shop show");
  EXPECT_EQ(fresh.exitCode, 0);
  EXPECT_THAT(fresh.output,
            HasSubstr("coins: 0\nhands: 0\nshields: 0\nspears: 0\nsave-me: 0\nenergies owned: Blue\nenergy selected: Blue\n"));

  Put({.coins = 321, .hands = 1, .shields = 2, .spears = 3, .saveme = 4, .energy = "101.2"});
  Outcome stocked = Gloamrest("shop show");
  EXPECT_EQ(stocked.exitCode, 0);
  EXPECT_THAT(stocked.output,
            HasSubstr("coins: 321\nhands: 1\nshields: 2\nspears: 3\nsave-me: 4\nenergies owned: Blue, Black\n"
            "energy selected: Black\n"));
}

TEST_F(EconomyCli, EnergyRecordsTooShortOrUnreadableReadAsOnlyBlueEverywhere) {
  // The last record has all three ownership digits but no selection after the dot; it must still
  // count as Blue only, not as owning everything.
  for (const char* record : {"", "1", "111."}) {
    SCOPED_TRACE(std::string("record '") + record + "'");
    // Needed in each round, because the purchase at the end of the previous one spent 500 coins
    // and replaced the record.
    Put({.coins = 600, .energy = record});
    EXPECT_THAT(Gloamrest("shop show").output, HasSubstr("energies owned: Blue\nenergy selected: Blue\n"));
    EXPECT_THAT(Gloamrest("energy show").output, HasSubstr("selected: Blue\nowned: Blue\nnot owned: Red, Black\n"));
    EXPECT_EQ(Gloamrest("backup save").exitCode, 0);
    EXPECT_THAT(Backup(), HasSubstr(R"("energy":"100.0")"));
    EXPECT_EQ(Gloamrest("shop buy red").exitCode, 0);
    // The purchase starts from the Blue-only reading, sets the second digit and leaves the
    // selection at 0, so buying Red does not select it.
    EXPECT_EQ(Stored().energy, "110.0");
  }
}

TEST_F(EconomyCli, BuyingStockCostsTwoCoinsAndARefusalSaysWhy) {
  struct Case {
    const char* item;
    // A pointer to member lets one loop body check whichever stock the item belongs to.
    std::int32_t Progress::*stock;
    const char* bought;
  };
  for (const Case& c : {Case{"hand", &Progress::hands, "Bought a hand: hands 8, coins 0."},
                        Case{"shield", &Progress::shields, "Bought a shield: shields 8, coins 0."},
                        Case{"spears", &Progress::spears, "Bought spears: spears 8, coins 0."},
                        Case{"saveme", &Progress::saveme, "Bought a save-me: save-me 8, coins 0."}}) {
    SCOPED_TRACE(c.item);
    // One coin is just below the price of two. The stocks start at 7 so that an unchanged stock
    // can't be confused with an absent entry, which reads as 0.
    Put({.coins = 1, .hands = 7, .shields = 7, .spears = 7, .saveme = 7});
    const Outcome poor = Gloamrest(std::string("shop buy ") + c.item);
    EXPECT_EQ(poor.exitCode, 1);
    EXPECT_THAT(poor.output, HasSubstr("not bought: not enough coins (the balance is 1)"));
    EXPECT_EQ(Stored().*c.stock, 7);
    EXPECT_EQ(Stored().coins, 1);

    // Exactly the price: a balance equal to the cost must be enough, giving 7 + 1 = 8 in stock and
    // 2 - 2 = 0 coins.
    Put({.coins = 2, .hands = 7, .shields = 7, .spears = 7, .saveme = 7});
    const Outcome bought = Gloamrest(std::string("shop buy ") + c.item);
    EXPECT_EQ(bought.exitCode, 0) << bought.output;
    EXPECT_THAT(bought.output, HasSubstr(c.bought));
    EXPECT_EQ(Stored().*c.stock, 8);
    EXPECT_EQ(Stored().coins, 0);
  }
}

TEST_F(EconomyCli, AStockAtTheCapIsRefused) {
  // Ten coins cover the price, so the cap is the only ground for refusal, and the unchanged
  // balance shows that nothing was charged.
  Put({.coins = 10, .spears = 1'000'000'000});
  const Outcome capped = Gloamrest("shop buy spears");
  EXPECT_EQ(capped.exitCode, 1);
  EXPECT_THAT(capped.output, HasSubstr("spears was not bought: at the cap of 1,000,000,000 spears"));
  EXPECT_EQ(Stored().coins, 10);
}

TEST_F(EconomyCli, EnergiesCostFiveHundredAndOneHundredAndAreBoughtOnce) {
  Put({.coins = 600});
  const Outcome red = Gloamrest("shop buy red");
  EXPECT_EQ(red.exitCode, 0) << red.output;
  EXPECT_THAT(red.output, HasSubstr("Bought Red: coins 100"));
  EXPECT_EQ(Stored().energy, "110.0");

  // The 100 coins left would not pay for Red either, yet the message must name ownership, so that
  // reason comes before the balance.
  const Outcome again = Gloamrest("shop buy red");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_THAT(again.output, HasSubstr("Red was not bought: owned already; pick it with `gloamrest energy select red`"));
  EXPECT_EQ(Stored().coins, 100);

  // One coin short of Black's price. Energy is left out here, so the record "110.0" from the
  // purchase above stays and can be checked again below.
  Put({.coins = 99});
  const Outcome black = Gloamrest("shop buy black");
  EXPECT_EQ(black.exitCode, 1);
  EXPECT_THAT(black.output, HasSubstr("Black was not bought: not enough coins (the balance is 99)"));
  EXPECT_EQ(Stored().energy, "110.0");
  EXPECT_EQ(Stored().coins, 99);
}

TEST_F(EconomyCli, CoinPacksAreBoughtThroughTheSandboxStoreUpToTheCap) {
  for (const auto& [pack, amount] : std::map<std::string, int>{{"100", 100}, {"250", 250}, {"500", 500}}) {
    SCOPED_TRACE(pack);
    // Resets the balance for each pack, so the sums do not build up: the first pack gives 40 + 100
    // = 140, the second 40 + 250 = 290.
    Put({.coins = 40});
    // --verbose shows the game's own log of the purchase.
    const Outcome bought = Gloamrest("--verbose shop buy-coins " + pack);
    EXPECT_EQ(bought.exitCode, 0) << bought.output;
    EXPECT_THAT(bought.output, HasSubstr("Bought " + pack + " coins: coins " + std::to_string(40 + amount) + "."));
    EXPECT_THAT(bought.output, HasSubstr("ProcessPurchase: PASS. Product: '" + pack + "_coins'"));
    EXPECT_EQ(Stored().coins, 40 + amount);
  }

  // 400 below the cap: 500 more would make 1,000,000,100 and is refused whole instead of being cut
  // to fit, while the pack of 100 below still fits and gives 999,999,700.
  Put({.coins = 999'999'600});
  const Outcome capped = Gloamrest("shop buy-coins 500");
  EXPECT_EQ(capped.exitCode, 1);
  EXPECT_THAT(capped.output, HasSubstr("would pass the cap of 1,000,000,000 coins"));
  EXPECT_THAT(capped.output, Not(HasSubstr("Purchasing product"))) << "the store is not asked";
  EXPECT_EQ(Stored().coins, 999'999'600);
  EXPECT_EQ(Gloamrest("shop buy-coins 100").exitCode, 0);
  EXPECT_EQ(Stored().coins, 999'999'700);
}

TEST_F(EconomyCli, InvalidChoicesNameTheAcceptedValues) {
  struct Case {
    const char* args;
    const char* accepted;
  };
  for (const Case& c : {Case{"shop buy gems", "saveme,hand,shield,spears,red,black"},
                        Case{"shop buy-coins 50", "100,250,500"}, Case{"energy select green", "blue,red,black"}}) {
    SCOPED_TRACE(c.args);
    const Outcome bad = Gloamrest(c.args);
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_THAT(bad.output, HasSubstr(c.accepted));
  }
  // One read after the loop covers all three commands, since the profile was fresh and any write
  // would remain.
  EXPECT_EQ(Stored(), Progress{}) << "nothing was written";
}

// --- energy -------------------------------------------------------------------

TEST_F(EconomyCli, EnergySelectSavesOnlyOwnedEnergies) {
  const Outcome notOwned = Gloamrest("energy select red");
  EXPECT_EQ(notOwned.exitCode, 1);
  EXPECT_THAT(notOwned.output, HasSubstr("Red is not owned, so nothing was saved and the selection stays Blue; "
                                         "buy it first with `gloamrest shop buy red`"));
  // The refusal must not create a record either, not even the default "100.0".
  EXPECT_EQ(Stored().energy, std::nullopt);

  Put({.energy = "110.0"});
  const Outcome red = Gloamrest("energy select red");
  EXPECT_EQ(red.exitCode, 0) << red.output;
  EXPECT_THAT(red.output, HasSubstr("Selected Red"));
  // Selecting changes only the digit after the dot; the ownership digits stay.
  EXPECT_EQ(Stored().energy, "110.1");
  EXPECT_THAT(Gloamrest("energy show").output, HasSubstr("selected: Red\nowned: Blue, Red\nnot owned: Black\n"));

  // Refused with Red selected, which shows that a refusal keeps the current selection and does not
  // fall back to Blue.
  const Outcome black = Gloamrest("energy select black");
  EXPECT_EQ(black.exitCode, 1);
  EXPECT_THAT(black.output, HasSubstr("the selection stays Red"));
  EXPECT_EQ(Stored().energy, "110.1");

  EXPECT_EQ(Gloamrest("energy select blue").exitCode, 0);
  EXPECT_EQ(Stored().energy, "110.0");
}

// --- backup -------------------------------------------------------------------

TEST_F(EconomyCli, BackupOfAFreshProfileHoldsTheDefaults) {
  const Outcome saved = Gloamrest("backup save");
  EXPECT_EQ(saved.exitCode, 0) << saved.output;
  EXPECT_THAT(saved.output, HasSubstr("secure.sqlite"));
  // Every value is a text, numbers included, and coins are not among the seven members. The
  // comparison is exact, so member order and spacing count too.
  EXPECT_EQ(Backup(),
            R"({"score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
  EXPECT_EQ(Stored(), Progress{}) << "backing up writes no preference";
}

TEST_F(EconomyCli, BackupThenPurchasesThenRestoreBringsTheStocksBackAndKeepsTheCoins) {
  Put({.coins = 600, .hands = 1, .shields = 2, .spears = 3, .saveme = 4, .energy = "100.0", .score = 70, .kills = 9});
  ASSERT_EQ(Gloamrest("backup save").exitCode, 0);
  ASSERT_EQ(Gloamrest("shop buy hand").exitCode, 0);
  ASSERT_EQ(Gloamrest("shop buy saveme").exitCode, 0);
  ASSERT_EQ(Gloamrest("shop buy black").exitCode, 0);
  // Read before the restore, because the backup holds no coins and the balance after the purchases
  // has to survive it.
  const std::int32_t coins = Stored().coins;
  EXPECT_EQ(coins, 600 - 2 - 2 - 100);

  const Outcome restored = Gloamrest("backup restore");
  EXPECT_EQ(restored.exitCode, 0) << restored.output;
  EXPECT_THAT(restored.output, HasSubstr("The menu reloaded"));
  // Hands go from 2 back to 1, save-mes from 5 to 4, and the energy loses Black. Undoing the
  // purchases refunds nothing: the coins stay at 496.
  EXPECT_EQ(Stored(), (Progress{.coins = coins, .hands = 1, .shields = 2, .spears = 3, .saveme = 4,
                                .energy = "100.0", .score = 70, .kills = 9}));
}

TEST_F(EconomyCli, ARestoreOfAnAbsentOrDamagedBackupSaysWhyAndWritesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> record;
    const char* why;
  };
  // The valid rest of a record, from the energy on, with its leading comma and closing brace. The
  // cases that use it are thus wrong in just one earlier member.
  const std::string tail = R"(,"energy":"110.1","hands":"1","shields":"2","spears":"3","saveme":"4"})";
  // The absent case has to come first: the cases share one profile, and a record planted by a
  // later one would still be there. In the last case six good values precede the bad one, so a
  // restore that wrote each value as it parsed it would be caught.
  const Case cases[] = {
      {"absent", std::nullopt, "nothing is backed up"},
      {"not JSON", "{score", "the backup is not JSON"},
      {"a JSON array", R"(["0","0","100.0","0","0","0","0"])", "the backup is not a record of seven texts"},
      {"six members", R"({"score":"5","countZombie":"9","energy":"110.1","hands":"1","shields":"2","spears":"3"})",
       "the backup is not a record of seven texts"},
      {"a number, not a text", R"({"score":5,"countZombie":"9")" + tail, "the backup is not a record of seven texts"},
      {"a number that does not parse", R"({"score":"5","countZombie":"nine")" + tail,
       "a number in the backup is not a decimal integer"},
      {"the last number bad",
       R"({"score":"5","countZombie":"9","energy":"110.1","hands":"1","shields":"2","spears":"3","saveme":"4x"})",
       "a number in the backup is not a decimal integer"},
  };
  // Each value differs from its counterpart in the records above, so even one restored entry would
  // make the final comparison fail.
  const Progress mine{.coins = 50, .hands = 10, .shields = 11, .spears = 12, .saveme = 13, .energy = "111.2",
                      .score = 1600, .kills = 400};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.record) PutBackup(*c.record);
    Put(mine);
    const Outcome refused = Gloamrest("backup restore");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.output, HasSubstr(std::string("nothing was restored: ") + c.why));
    EXPECT_THAT(refused.output, HasSubstr("nothing was written"));
    EXPECT_THAT(refused.output, HasSubstr("gloamrest backup save"));
    EXPECT_EQ(Stored(), mine);
  }
}

}  // namespace
