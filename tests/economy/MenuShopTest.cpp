// The built-in menu's shop, energy panel, slot strip and backup buttons,
// pressed as a player presses them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gloamrest/economy/Purchaser.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/economy/iCloud.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/Roulette.h>
#include "economy/StoredStock.h"

using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

using other::Purchaser;

constexpr float kFrame = 1.0f / 60;

using Stock = economytest::StoredStock;

// Drives the built-in menu by object path. Buttons are pressed through the engine, and results are
// read from the labels, the stored entries and the log, so the wiring of the scene is tested along
// with the components.
class MenuShopTest : public ::testing::Test {
protected:
  void Put(const Stock& s) { economytest::PutStock(s); }
  // The menu once its first steps ran and the store has answered.
  void Open() {
    engine.LoadScene("menu");
    engine.Step(kFrame);
    engine.Step(kFrame);
  }
  void Press(const std::string& path) {
    // A failed ASSERT leaves just this helper, not the calling test, so the path is printed to
    // show which press went wrong. The step afterwards lets the frame react to the press.
    ASSERT_TRUE(engine.Press(path)) << path;
    engine.Step(kFrame);
  }
  std::string Text(const std::string& path) {
    const gloam::SceneObject* object = engine.Find(path);
    // A missing object yields a text that names the path, so the caller's comparison fails with a
    // readable message and no null pointer is followed.
    return object ? object->GetComponent<gloam::ui::Text>()->text : "<no " + path + ">";
  }
  bool Shown(const std::string& path) {
    const gloam::SceneObject* object = engine.Find(path);
    // Takes the parents into account, so a picture inside a closed energy panel counts as not
    // shown even if its own flag is on.
    return object && object->activeInHierarchy();
  }
  // The picture the energy panel shows, with " closed" under the not-owned notice.
  std::string ShownEnergy() {
    // Names are appended and not overwritten, so two pictures showing at once give "BlueRed",
    // which matches no expected value.
    std::string shown;
    for (const char* name : {"Blue", "Red", "Black"})
      if (Shown(std::string("Canvas/Energy/") + name)) shown += name;
    return Shown("Canvas/Energy/Closed") ? shown + " closed" : shown;
  }
  // Looked up on each call, because loading the menu again replaces the shop and would leave a
  // kept reference dangling.
  Purchaser& Shop() { return *engine.Find("Canvas/Shop")->GetComponent<Purchaser>(); }
  std::vector<std::string> Problems() {
    std::vector<std::string> out;
    // Collects warnings and errors alike: whatever is not logged as Info counts as a problem.
    for (const auto& e : engine.log().entries())
      if (e.level != gloam::LogLevel::Info) out.push_back(e.text);
    return out;
  }

  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(MenuShopTest, TheMenusPanelsStartCleanlyAndShowWhatIsStored) {
  Put({.coins = 321, .hands = 1, .shields = 2, .spears = 3, .saveme = 4});
  // Blue and Black are owned and Black is selected, so the shop should mark Black but not Red.
  SecurePrefs::SetString(keys::Energy, "101.2");
  Open();
  EXPECT_THAT(Problems(), IsEmpty());
  EXPECT_TRUE(engine.log().Contains("OnInitialized: PASS"));
  EXPECT_EQ(Text("Canvas/Shop/Balance"), "321");
  EXPECT_EQ(Text("Canvas/Shop/HandStock"), "now: 1");
  EXPECT_EQ(Text("Canvas/Shop/ShieldStock"), "now: 2");
  EXPECT_EQ(Text("Canvas/Shop/SpearsStock"), "now: 3");
  EXPECT_EQ(Text("Canvas/Shop/SaveMeStock"), "now: 4");
  const auto tint = [&](const char* item) {
    return engine.Find(std::string("Canvas/Shop/") + item)->GetComponent<gloam::ui::Image>()->color;
  };
  // The default color means an energy still for sale; an owned one gets some other tint, whose
  // exact value is not checked.
  EXPECT_EQ(tint("BuyRed"), gloam::Color{});
  EXPECT_NE(tint("BuyBlack"), gloam::Color{}) << "Black is owned";
  EXPECT_FALSE(Shown("Canvas/Energy")) << "the energy panel waits for its button";
  Press("Canvas/EnergyButton");
  EXPECT_EQ(ShownEnergy(), "Black");
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(MenuShopTest, TheBuyButtonsSpendCoinsOnStockAndRefuseSilently) {
  struct Case {
    const char* button;
    const char* label;
    std::string_view key;
  };
  for (const Case& c : {Case{"Canvas/Shop/BuyHand", "Canvas/Shop/HandStock", keys::Hands},
                        Case{"Canvas/Shop/BuyShield", "Canvas/Shop/ShieldStock", keys::Shields},
                        Case{"Canvas/Shop/BuySpears", "Canvas/Shop/SpearsStock", keys::Spears},
                        Case{"Canvas/Shop/BuySaveMe", "Canvas/Shop/SaveMeStock", keys::SaveMe}}) {
    SCOPED_TRACE(c.button);
    // An item costs two coins, so 3 leaves 1 and the second press cannot be paid. Stock and menu
    // are set up again for each button, so no case inherits the coins or stock of the one before.
    Put({.coins = 3, .hands = 5, .shields = 5, .spears = 5, .saveme = 5});
    Open();
    Press(c.button);
    EXPECT_EQ(Text("Canvas/Shop/Balance"), "1");
    EXPECT_EQ(Text(c.label), "now: 6");
    EXPECT_EQ(SecurePrefs::GetInt(c.key), 6);
    // Cleared after the successful purchase, so the check below sees just what the refused press
    // logs.
    engine.log().Clear();
    Press(c.button);  // one coin left
    EXPECT_EQ(Shop().lastRefusal, Purchaser::Refusal::NotEnoughCoins);
    EXPECT_EQ(SecurePrefs::GetInt(c.key), 6);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 1);
    EXPECT_THAT(engine.log().entries(), IsEmpty()) << "the game says nothing about a refusal";
  }
}

TEST_F(MenuShopTest, ACoinPackBoughtWithItsButtonIsPaidWhenTheStoreAnswers) {
  Put({.coins = 40});
  Open();
  Press("Canvas/Shop/Buy250");
  // The store answers in a later frame than the press.
  for (int i = 0; i < 3 && SecurePrefs::GetInt(keys::Coins) == 40; ++i) engine.Step(kFrame);
  // 40 + 250 = 290, and the label must follow without the menu being reopened.
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 290);
  EXPECT_EQ(Text("Canvas/Shop/Balance"), "290");
  EXPECT_TRUE(engine.log().Contains("ProcessPurchase: PASS. Product: '250_coins'"));
}

TEST_F(MenuShopTest, TheEnergyPanelPagesSavesOwnedEnergiesAndTheShopWritesItsOlderSelectionBack) {
  // Exactly enough for Red and Black together, which is why the balance ends at 0 further down.
  Put({.coins = 600});
  Open();
  Press("Canvas/Shop/BuyRed");
  // The purchase sets Red's flag but does not select Red, so the panel still opens on Blue.
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.0");

  Press("Canvas/EnergyButton");
  EXPECT_EQ(ShownEnergy(), "Blue");
  Press("Canvas/Energy/Left");
  EXPECT_EQ(ShownEnergy(), "Black closed") << "Left from Blue wraps to Black";
  Press("Canvas/Energy/Save");
  EXPECT_EQ(ShownEnergy(), "Blue") << "an energy not owned snaps back to Blue";
  // A refused save leaves the stored record alone, even though the picture changed.
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.0");
  Press("Canvas/Energy/Right");
  EXPECT_EQ(ShownEnergy(), "Red");
  Press("Canvas/Energy/Save");
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.1");

  // The shop kept the record it loaded: buying Black writes Blue's index back.
  Press("Canvas/Shop/BuyBlack");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 0);
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "111.0");

  Press("Canvas/Energy/Close");
  EXPECT_FALSE(Shown("Canvas/Energy"));
  Press("Canvas/EnergyButton");
  EXPECT_EQ(ShownEnergy(), "Blue") << "each opening reads the stored selection";
  // Left from Blue wraps to Black, now without the notice, because reopening the panel read the
  // flag set by the purchase.
  Press("Canvas/Energy/Left");
  EXPECT_EQ(ShownEnergy(), "Black") << "bought meanwhile";
}

TEST_F(MenuShopTest, TheStripsPrizeIsPaidByTheShopByNameAndTheStripEmptiesAfterwards) {
  // What each prize adds to (coins, hands, shields, spears).
  const std::map<std::string, std::vector<std::int32_t>> pays{
      {"Image5", {5, 0, 0, 0}},     {"Image10", {10, 0, 0, 0}},      {"Image50", {50, 0, 0, 0}},
      {"Image100", {100, 0, 0, 0}}, {"ImageHand5", {0, 5, 0, 0}},    {"ImageShield5", {0, 0, 5, 0}},
      {"ImageSpears5", {0, 0, 0, 5}}};
  Put({.coins = 10, .hands = 1, .shields = 2, .spears = 3});
  Open();
  Roulette& strip = *engine.Find("Canvas/Roulette/Strip")->GetComponent<Roulette>();
  for (int spin = 0; spin < 3; ++spin) {
    // Read again before each spin, since earlier prizes stay in the stock and only the difference
    // belongs to this spin.
    const std::vector<std::int32_t> before{SecurePrefs::GetInt(keys::Coins), SecurePrefs::GetInt(keys::Hands),
                                           SecurePrefs::GetInt(keys::Shields), SecurePrefs::GetInt(keys::Spears)};
    strip.Play();
    // The limit is 1800 frames, or 30 s of game time, so a strip that never stops fails the test
    // and does not hang it. The shared speed must reach 0 as well as the play ending.
    for (int i = 0; i < 60 * 30 && (strip.IsPlaying() || Roulette::speed != 0); ++i) engine.Step(kFrame);
    ASSERT_FALSE(strip.IsPlaying());
    const std::string winner = strip.GetWinnerItem();
    // Has to stop the test here: with an unknown name, pays.at() below would throw.
    ASSERT_TRUE(pays.contains(winner)) << "'" << winner << "' is not a prize";
    const std::vector<std::int32_t> after{SecurePrefs::GetInt(keys::Coins), SecurePrefs::GetInt(keys::Hands),
                                          SecurePrefs::GetInt(keys::Shields), SecurePrefs::GetInt(keys::Spears)};
    // Compares all four amounts, so a prize paid into the wrong entry, or into two, is caught.
    // ImageHand5 must raise hands by 5 and leave the other three unchanged.
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i] - before[i], pays.at(winner)[i]) << winner << " field " << i;
    EXPECT_EQ(Text("Canvas/Shop/Balance"), std::to_string(after[0]));
    EXPECT_EQ(Text("Canvas/Shop/HandStock"), "now: " + std::to_string(after[1]));
    EXPECT_NE(engine.Find("Canvas/Roulette/Strip/" + winner + "(Clone)"), nullptr) << "the prize shows in the window";

    // Just past the 2.5 s after which the strip is emptied. This also leaves it cleared before the
    // next spin begins.
    engine.RunFor(2.6f);
    const gloam::SceneObject* start = engine.Find("Canvas/Roulette/Start");
    for (std::size_t i = 0; i < start->childCount(); ++i)
      EXPECT_FALSE(start->GetChild(i)->activeSelf()) << "the strip is emptied 2.5 s after the win";
  }
  EXPECT_THAT(Problems(), IsEmpty());
  EXPECT_THAT(engine.log().entries().back().text, ::testing::StartsWith("Winner item is: "));
}

TEST_F(MenuShopTest, BackupThenPurchasesThenRestoreThroughTheButtons) {
  Put({.coins = 10, .hands = 1});
  // The score lives in the plain Prefs, unlike the stock, and the backup has to gather from both.
  gloam::Prefs::SetInt(keys::Score, 70);
  Open();
  Press("Canvas/Backup/Save");
  // The whole text is compared, so field order and the quoting of numbers are part of the format.
  // Entries that were not set appear with their defaults, "0" or "100.0", and coins are absent.
  EXPECT_EQ(engine.secure().Read("1"),
            R"({"score":"70","countZombie":"0","energy":"100.0","hands":"1","shields":"0","spears":"0","saveme":"0"})");
  Press("Canvas/Shop/BuyHand");
  Press("Canvas/Shop/BuySaveMe");
  EXPECT_EQ(Text("Canvas/Shop/HandStock"), "now: 2");
  // Kept for its address alone. Restoring reloads the menu and destroys this object, so it must
  // not be dereferenced afterwards.
  const gloam::SceneObject* shopBefore = engine.Find("Canvas/Shop");

  Press("Canvas/Backup/Restore");
  EXPECT_EQ(other::iCloud::lastRestore.refusal, other::iCloud::RestoreRefusal::None);
  EXPECT_NE(engine.Find("Canvas/Shop"), shopBefore) << "the menu reloaded";
  // Restoring overwrites what was bought since the backup: hands go from 2 back to 1, and the
  // saveme item from 1 to 0.
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 1);
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 0);
  EXPECT_EQ(Text("Canvas/Shop/HandStock"), "now: 1");
  EXPECT_EQ(Text("Canvas/Shop/SaveMeStock"), "now: 0");
  // The two purchases took 2 coins each from 10, and restoring does not give them back.
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 6) << "coins are not part of the backup";
  EXPECT_EQ(Text("Canvas/Shop/Balance"), "6");
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(MenuShopTest, RestoreWithNothingBackedUpChangesNothingAndDoesNotReload) {
  Put({.coins = 10, .hands = 3});
  Open();
  const gloam::SceneObject* shopBefore = engine.Find("Canvas/Shop");
  Press("Canvas/Backup/Restore");
  EXPECT_EQ(other::iCloud::lastRestore.refusal, other::iCloud::RestoreRefusal::NothingBackedUp);
  // The same object is still there, so the menu was not reloaded; a refused restore must leave the
  // running menu alone.
  EXPECT_EQ(engine.Find("Canvas/Shop"), shopBefore);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 3);
}

}  // namespace
