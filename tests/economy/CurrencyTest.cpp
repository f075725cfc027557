/*
 * Checks the shop's Currency component: the limits on adding and removing, the award, and when its
 * copy of the balance reaches storage. The component reads the stored coins on its first step and
 * then works on that copy. Add and Remove touch just the copy, Save writes it out, Give shows the
 * award and saves, and GetPrefs reads the entry again. A save overwrites whatever another writer
 * stored in between, so a caller must reload first to keep such a change.
 */
#include <gloamrest/economy/Currency.h>

#include <gtest/gtest.h>

#include <cstdint>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>

using GUIScripts::Currency;

namespace {

class CurrencyTest : public ::testing::Test {
protected:
  // A shop balance after its first step, over `stored` coins.
  Currency& Make(std::int32_t stored) {
    // The entry has to be in place before the step that loads it. Each call adds another shop to
    // the same engine, and `label` then points at the newest one.
    SecurePrefs::SetInt(keys::Coins, stored);
    gloam::SceneObject& shop = engine.CreateObject("Shop");
    label = shop.AddComponent<gloam::ui::Text>();
    Currency* currency = shop.AddComponent<Currency>();
    currency->text = label;
    engine.Step(0.02f);
    return *currency;
  }

  gloam::Engine engine;
  gloam::ui::Text* label = nullptr;
};

TEST_F(CurrencyTest, TheTestsOfTheCapAndOfZero) {
  struct Case {
    std::int32_t balance;
    int count;
    bool canAdd;
    bool canRemove;
  };
  // Both limits are inclusive: 999,999,999 + 1 reaches the cap and passes, + 2 does not; 1 - 2
  // would go below zero. A negative count fails both tests.
  for (const Case c : {Case{1'000'000'000, 0, true, true}, Case{0, 0, true, true}, Case{999'999'999, 1, true, true},
                       Case{999'999'999, 2, false, true}, Case{1, 2, true, false}, Case{5, -1, false, false}}) {
    SCOPED_TRACE(std::to_string(c.balance) + " / " + std::to_string(c.count));
    Currency& currency = Make(c.balance);
    EXPECT_EQ(currency.IsCanAdd(c.count), c.canAdd);
    EXPECT_EQ(currency.IsCanRemove(c.count), c.canRemove);
  }
}

TEST_F(CurrencyTest, AddAndRemoveChangeOnlyWhatTheTestsAllowAndNeitherSavesNorShows) {
  Currency& currency = Make(10);
  label->text = "label";
  currency.Add(5);
  currency.Remove(20);
  // 10 + 5 gives 15, removing 20 is refused, and this add would pass the cap, so 15 remains.
  currency.Add(1'000'000'000);
  EXPECT_EQ(currency.Count(), 15);
  currency.Remove(15);
  EXPECT_EQ(currency.Count(), 0);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 10);
  EXPECT_EQ(label->text, "label");
  currency.Save();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 0);
}

TEST_F(CurrencyTest, GiveShowsTheAwardNotTheBalanceAndSaves) {
  Currency& currency = Make(40);
  currency.Give();
  const int award = currency.Count() - 40;
  ASSERT_TRUE(award == 1 || award == 2) << award;
  EXPECT_EQ(label->text, std::to_string(award));
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 40 + award);
}

TEST_F(CurrencyTest, GiveAtTheCapShowsTheAwardAddsNothingAndStillSaves) {
  Currency& currency = Make(1'000'000'000);
  // With the full balance already stored, a save would leave no trace; the planted 7 makes it
  // visible.
  SecurePrefs::SetInt(keys::Coins, 7);  // written behind its back
  currency.Give();
  EXPECT_EQ(currency.Count(), 1'000'000'000);
  EXPECT_TRUE(label->text == "1" || label->text == "2");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 1'000'000'000);
}

TEST_F(CurrencyTest, ItsCopyWinsOverAnotherWriterUnlessReloaded) {
  Currency& currency = Make(100);
  SecurePrefs::SetInt(keys::Coins, 130);  // the wheel pays a prize
  // The component still holds 100 from its first step, so this save wipes out the 30 coins paid
  // meanwhile.
  currency.Save();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
  SecurePrefs::SetInt(keys::Coins, 130);
  currency.GetPrefs();
  currency.Save();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 130);
}

}  // namespace
