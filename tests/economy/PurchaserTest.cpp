/*
 * Runs the coin shop inside a real engine, with a menu scene written as JSON and a sandbox store
 * in place of a live one, and checks stored values, labels, tints, log lines and the store's own
 * records. A test first seeds the stored stock, then opens the scene, because the shop takes its
 * copies when it starts. One step starts the shop and a second lets the store answer, so a
 * purchase for money also needs a further step before it pays. The store controller and the
 * roulette's win event are static and outlive a single shop, which is why several tests load one
 * scene after another on the same engine.
 */
#include <gloamrest/economy/Purchaser.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gloamrest/economy/Currency.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/roulettes/Roulette.h>
#include "economy/FailingPrefs.h"
#include "economy/StoredStock.h"
#include "platform/services/SandboxStore.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using other::Purchaser;
using Refusal = other::Purchaser::Refusal;

namespace {

// The menu's shop: balance label, four stock labels, the two energy items, and
// the slot strip whose window names the prize.
constexpr const char* kShop = R"({
  "templates": [
    {"name": "Image5", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "Image10", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "Image50", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "Image100", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "ImageHand5", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "ImageShield5", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "ImageSpears5", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]},
    {"name": "ImageSkull", "components": [{"type": "Item"}, {"type": "BoxCollider2D"}]}],
  "objects": [
    {"name": "Canvas", "children": [
      {"name": "coinsCountText", "components": [{"type": "UI::Text"}]},
      {"name": "Hand", "components": [{"type": "UI::Text"}]},
      {"name": "Shield", "components": [{"type": "UI::Text"}]},
      {"name": "Spears", "components": [{"type": "UI::Text"}]},
      {"name": "SaveMe", "components": [{"type": "UI::Text"}]},
      {"name": "RedItem", "components": [{"type": "UI::Image"}]},
      {"name": "BlackItem", "components": [{"type": "UI::Image"}]}]},
    {"name": "Strip"},
    {"name": "Window", "components": [
      {"type": "Roulette", "fields": {"maxSpeed": 6, "minTime": 3, "pointOfStart": "Strip", "items": [
        {"template": "Image5"}, {"template": "Image10"}, {"template": "Image50"}, {"template": "Image100"},
        {"template": "ImageHand5"}, {"template": "ImageShield5"}, {"template": "ImageSpears5"},
        {"template": "ImageSkull"}]}},
      {"type": "BoxCollider2D"}]},
    {"name": "Shop", "components": [{"type": "other::Purchaser", "fields": {
      "textCurrency": "Canvas/coinsCountText", "roulette": "Window",
      "energyItems": ["Canvas/RedItem", "Canvas/BlackItem"],
      "stockLabels": ["Canvas/Hand", "Canvas/Shield", "Canvas/Spears", "Canvas/SaveMe"],
      "color": {"r": 1, "g": 0.8, "b": 0.2, "a": 1}}}]}]})";

// Must equal the "color" field in kShop. Tests compare an owned energy item with this and one not
// owned with a default gloam::Color.
constexpr gloam::Color kTint{1, 0.8f, 0.2f, 1};
constexpr float kFrame = 1.0f / 60;

using Stored = economytest::StoredStock;

class PurchaserTest : public ::testing::Test {
protected:
  // Options writes the store pointer while the engine member is being built.
  PurchaserTest() : engine(Options(store)) {}

  // Takes the raw pointer before ownership moves into the options, so tests can still reach the
  // store afterwards. It stays valid only as long as the engine that receives these options. A
  // module with an empty store name selects the store's default constructor.
  static gloam::EngineOptions Options(gloam::SandboxStore*& out, gloam::StoreModule module = {}) {
    auto owned = module.storeName.empty() ? std::make_unique<gloam::SandboxStore>()
                                          : std::make_unique<gloam::SandboxStore>(module);
    out = owned.get();
    gloam::EngineOptions options;
    options.store = std::move(owned);
    return options;
  }

  void Put(const Stored& s) { economytest::PutStock(s); }
  // The shop after its first step; the store has not answered yet.
  Purchaser& Open() {
    // Loading replaces the current scene and destroys its shop, so a loop can call this again to
    // get a new shop that reads whatever was stored just before.
    engine.LoadSceneFromText("menu.json", kShop);
    engine.Step(kFrame);
    return Shop();
  }
  // The shop once the store has answered its initialisation.
  Purchaser& OpenReady() {
    Purchaser& shop = Open();
    // The answer to the request made in the first step arrives in this one. Without it every coin
    // purchase is refused as StoreNotInitialized.
    engine.Step(kFrame);
    return shop;
  }
  Purchaser& Shop() { return *engine.Find("Shop")->GetComponent<Purchaser>(); }
  // kShop lists only the Purchaser on this object, so the tests rely on a Currency being present
  // beside it.
  GUIScripts::Currency& Balance() { return *engine.Find("Shop")->GetComponent<GUIScripts::Currency>(); }
  std::string Label(const char* name) {
    return engine.Find(std::string("Canvas/") + name)->GetComponent<gloam::ui::Text>()->text;
  }
  gloam::Color Tint(const char* item) {
    return engine.Find(std::string("Canvas/") + item)->GetComponent<gloam::ui::Image>()->color;
  }
  // The shop's log lines, in order.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    // Entries of other levels are dropped, so an exact match on the result says nothing about
    // warnings or errors.
    for (const auto& e : engine.log().entries())
      if (e.level == gloam::LogLevel::Info) out.push_back(e.text);
    return out;
  }

  // Must stay declared before the engine. Members are initialised in declaration order, so this
  // null is set first and Options then fills it in; in the reverse order the null would wipe out
  // the pointer.
  gloam::SandboxStore* store = nullptr;
  gloam::Engine engine;
};

// --- start ----------------------------------------------------------------

TEST_F(PurchaserTest, StartShowsTheBalanceTheStocksAndTheOwnedEnergies) {
  Put({.coins = 321, .hands = 1, .shields = 2, .spears = 3, .saveme = 4});
  // The digits before the dot are ownership flags for Blue, Red and Black, and the number after it
  // is the selected energy. "101.2" therefore means Blue and Black are owned, so only the Black
  // item is tinted below.
  SecurePrefs::SetString(keys::Energy, "101.2");
  Open();
  EXPECT_EQ(Label("coinsCountText"), "321");
  EXPECT_EQ(Label("Hand"), "now: 1");
  EXPECT_EQ(Label("Shield"), "now: 2");
  EXPECT_EQ(Label("Spears"), "now: 3");
  EXPECT_EQ(Label("SaveMe"), "now: 4");
  EXPECT_EQ(Tint("RedItem"), gloam::Color{});
  EXPECT_EQ(Tint("BlackItem"), kTint);
  // The balance must hold the very label the scene names, not merely one showing the same text.
  EXPECT_EQ(Balance().text, engine.Find("Canvas/coinsCountText")->GetComponent<gloam::ui::Text>());
}

TEST_F(PurchaserTest, StartWithNothingStoredShowsZerosAndOnlyBlue) {
  Open();
  EXPECT_EQ(Label("coinsCountText"), "0");
  EXPECT_EQ(Label("SaveMe"), "now: 0");
  EXPECT_EQ(Tint("RedItem"), gloam::Color{});
  EXPECT_EQ(Tint("BlackItem"), gloam::Color{});
  EXPECT_FALSE(SecurePrefs::HasKey(keys::Energy)) << "the default record is not written";
}

TEST_F(PurchaserTest, TheStoreIsInitialisedWithTheThreeCoinProducts) {
  OpenReady();
  EXPECT_EQ(store->initializeCalls(), 1);
  EXPECT_THAT(Lines(), ElementsAre("OnInitialized: PASS"));
  // The static member does not own the controller, so it is locked for the time the products are
  // read. The assertion ends the test before an empty handle could be dereferenced.
  auto controller = Purchaser::m_StoreController.lock();
  ASSERT_TRUE(controller);
  std::vector<std::string> ids;
  // Both ids are joined into one string, so a difference in either the shop's id or the store's
  // own id breaks the match.
  for (const auto& p : controller->products()) ids.push_back(p.id + "/" + p.storeSpecificId);
  EXPECT_THAT(ids, ElementsAre("100_coins/100_coins", "250_coins/250_coins", "500_coins/500_coins"));
}

// --- stock for coins -------------------------------------------------------

struct StockCase {
  const char* name;
  // A member pointer lets one loop run all four purchases; the key and label beside it tell where
  // that purchase must show up.
  void (Purchaser::*buy)();
  std::string_view key;
  const char* label;
};
const StockCase kStocks[] = {
    {"save-me", &Purchaser::BuySaveMe, keys::SaveMe, "SaveMe"},
    {"hand", &Purchaser::BuyHand, keys::Hands, "Hand"},
    {"shield", &Purchaser::BuyShield, keys::Shields, "Shield"},
    {"spears", &Purchaser::BuySpear, keys::Spears, "Spears"},
};

TEST_F(PurchaserTest, AStockItemCostsTwoCoinsAndAddsOneToTheStoredValue) {
  for (const StockCase& c : kStocks) {
    SCOPED_TRACE(c.name);
    // Exactly the price is stored, so 2 - 2 leaves 0, and the stock goes from 7 to 8. Seeding
    // comes before Open because a running shop would not reload it.
    Put({.coins = 2, .hands = 7, .shields = 7, .spears = 7, .saveme = 7});
    Purchaser& shop = Open();
    (shop.*c.buy)();
    EXPECT_EQ(shop.lastRefusal, Refusal::None);
    EXPECT_EQ(Balance().Count(), 0);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 0);
    EXPECT_EQ(Label("coinsCountText"), "0");
    EXPECT_EQ(Label(c.label), "now: 8");
    EXPECT_EQ(SecurePrefs::GetInt(c.key), 8);
  }
}

TEST_F(PurchaserTest, WithOneCoinAStockItemIsRefusedAndNothingChanges) {
  for (const StockCase& c : kStocks) {
    SCOPED_TRACE(c.name);
    // One coin below the price of two, the closest amount that must still be refused.
    Put({.coins = 1, .hands = 7, .shields = 7, .spears = 7, .saveme = 7});
    Purchaser& shop = Open();
    (shop.*c.buy)();
    EXPECT_EQ(shop.lastRefusal, Refusal::NotEnoughCoins);
    EXPECT_EQ(Purchaser::Describe(shop.lastRefusal), "not enough coins");
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 1);
    EXPECT_EQ(Label(c.label), "now: 7");
    EXPECT_EQ(SecurePrefs::GetInt(c.key), 7);
  }
  // The log is not cleared between rounds, so this covers all four refusals together.
  EXPECT_THAT(Lines(), IsEmpty()) << "refusals are silent in the game";
}

TEST_F(PurchaserTest, TheStoredValueNotTheShopsCopyIsTheBaseOfTheWrite) {
  Put({.coins = 10, .hands = 3});
  Purchaser& shop = Open();
  // The shop still holds the 3 it read at start. The purchase adds one to each side separately:
  // the label shows 3 + 1 = 4, while storage gets 20 + 1 = 21.
  SecurePrefs::SetInt(keys::Hands, 20);  // a match's skills saved meanwhile
  shop.BuyHand();
  EXPECT_EQ(Label("Hand"), "now: 4");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 21);
}

TEST_F(PurchaserTest, AStockAtTheCapIsRefusedWithoutTakingCoins) {
  // Gives the shop's own copy and the stored value separately, since either one at the cap is
  // enough to refuse.
  struct Case {
    const char* name;
    std::int32_t atStart;
    std::int32_t storedLater;
  };
  // In the second case the shop's copy is only 5, so the refusal can come only from looking at the
  // stored value again at the time of purchase.
  for (const Case c : {Case{"the shop's copy at the cap", 1'000'000'000, 1'000'000'000},
                       Case{"the stored value at the cap", 5, 1'000'000'000}}) {
    SCOPED_TRACE(c.name);
    Put({.coins = 10, .shields = c.atStart});
    Purchaser& shop = Open();
    SecurePrefs::SetInt(keys::Shields, c.storedLater);
    shop.BuyShield();
    EXPECT_EQ(shop.lastRefusal, Refusal::AtTheCap);
    EXPECT_EQ(Purchaser::Describe(shop.lastRefusal), "at the cap");
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 10);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Shields), c.storedLater);
  }
  // 999,999,999 + 1 lands on the cap of 1,000,000,000. Only a result above the cap is refused.
  Put({.coins = 10, .shields = 999'999'999});
  Open().BuyShield();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Shields), 1'000'000'000) << "reaching the cap exactly is allowed";
}

// --- energies ---------------------------------------------------------------

TEST_F(PurchaserTest, RedCostsFiveHundredStoresItsFlagAndTintsItsItemOnce) {
  // 600 coins pay the price of 500 once and leave 100.
  Put({.coins = 600});
  Purchaser& shop = Open();
  shop.BuyRedEnergy();
  EXPECT_EQ(shop.lastRefusal, Refusal::None);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
  EXPECT_EQ(Label("coinsCountText"), "100");
  // The second digit is Red's flag. The selection after the dot stays 0, so buying an energy does
  // not select it.
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.0");
  EXPECT_EQ(Tint("RedItem"), kTint);
  EXPECT_EQ(Tint("BlackItem"), gloam::Color{});
  // The remaining 100 coins would not cover the price either, yet the answer is OwnedAlready.
  // Ownership is therefore checked before the coins.
  shop.BuyRedEnergy();
  EXPECT_EQ(shop.lastRefusal, Refusal::OwnedAlready);
  EXPECT_EQ(Purchaser::Describe(shop.lastRefusal), "owned already");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.0");
}

TEST_F(PurchaserTest, BlackCostsOneHundred) {
  struct Case {
    std::int32_t coins;
    std::int32_t after;
    // Null means that no energy record may exist afterwards.
    const char* record;
    Refusal refusal;
  };
  // 99 and 100 sit on either side of the price. The refused case keeps its 99 coins and writes no
  // record; the other ends at 0 coins with Black's flag, the third digit, set.
  for (const Case c : {Case{99, 99, nullptr, Refusal::NotEnoughCoins}, Case{100, 0, "101.0", Refusal::None}}) {
    SCOPED_TRACE(c.coins);
    Put({.coins = c.coins});
    Purchaser& shop = Open();
    shop.BuyBlackEnergy();
    EXPECT_EQ(shop.lastRefusal, c.refusal);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), c.after);
    if (c.record) {
      EXPECT_EQ(SecurePrefs::GetString(keys::Energy), c.record);
      EXPECT_EQ(Tint("BlackItem"), kTint);
    } else {
      EXPECT_FALSE(SecurePrefs::HasKey(keys::Energy));
    }
  }
}

TEST_F(PurchaserTest, AnEnergyPurchaseWritesBackTheSelectionTheShopLoaded) {
  Put({.coins = 1000});
  SecurePrefs::SetString(keys::Energy, "110.0");
  Purchaser& shop = Open();
  // Only the selection after the dot changes here, from 0 to 1, and the shop does not notice. Its
  // purchase writes the whole record from its own copy, so Black's flag is added but the selection
  // goes back to 0. Stocks behave differently: they build on the stored value.
  SecurePrefs::SetString(keys::Energy, "110.1");  // the energy panel picks Red meanwhile
  shop.BuyBlackEnergy();
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "111.0");
}

TEST_F(PurchaserTest, AnUnreadableOrCutEnergyRecordCountsAsOnlyBlue) {
  // "111." has all three flags but no selection, and it is dropped as a whole. Had its flags been
  // kept, Red would count as owned and the purchase would be refused; instead the record ends as
  // "110.0", without Black.
  for (const char* stored : {"", "1", "111."}) {
    SCOPED_TRACE(stored);
    Put({.coins = 600});
    SecurePrefs::SetString(keys::Energy, stored);
    Open().BuyRedEnergy();
    EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.0");
  }
}

// --- coins for money --------------------------------------------------------

struct CoinCase {
  void (Purchaser::*buy)();
  const char* id;
  // Coins paid for the product. The id alone decides this amount when the store reports the
  // purchase.
  std::int32_t amount;
};
const CoinCase kCoinProducts[] = {
    {&Purchaser::Buy100coins, "100_coins", 100},
    {&Purchaser::Buy250Coins, "250_coins", 250},
    {&Purchaser::Buy500Coins, "500_coins", 500},
};

TEST_F(PurchaserTest, EachCoinProductIsBoughtThroughTheStoreAndPaidWhenItCompletes) {
  for (const CoinCase& c : kCoinProducts) {
    SCOPED_TRACE(c.id);
    // Storage is reset each round, so every product starts from the same 40 coins, for example 40
    // + 250 = 290.
    Put({.coins = 40});
    Purchaser& shop = OpenReady();
    // Drops the initialisation line, which only the first round's shop logs, so the same expected
    // lines fit every round.
    engine.log().Clear();
    (shop.*c.buy)();
    // None here means only that the request went to the store. Payment is a separate step, made
    // when the store reports back.
    EXPECT_EQ(shop.lastRefusal, Refusal::None);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 40) << "nothing is paid before the store answers";
    engine.Step(kFrame);
    EXPECT_EQ(Balance().Count(), 40 + c.amount);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 40 + c.amount);
    EXPECT_EQ(Label("coinsCountText"), std::to_string(40 + c.amount));
    // One store serves all rounds, so the newest entry is the one that belongs to this product.
    EXPECT_EQ(store->completedPurchases().back().productId, c.id);
    const std::string id = c.id;
    // "asychronously" is the spelling the shop logs, and the match is exact; changing it only here
    // makes the test fail.
    EXPECT_THAT(Lines(), ElementsAre("Purchasing product asychronously: '" + id + "'",
                                     "ProcessPurchase: PASS. Product: '" + id + "'"));
  }
}

TEST_F(PurchaserTest, ACoinProductThatWouldPassTheCapIsRefusedWithoutAskingTheStore) {
  // 999,999,600 + 500 would be 1,000,000,100, above the cap. The shop works this out before the
  // request, so nobody is charged for coins the balance cannot hold.
  Put({.coins = 999'999'600});
  Purchaser& shop = OpenReady();
  shop.Buy500Coins();
  EXPECT_EQ(shop.lastRefusal, Refusal::AtTheCap);
  EXPECT_THAT(store->purchaseRequests(), IsEmpty());
  shop.Buy100coins();  // exactly to 999,999,700: allowed
  EXPECT_THAT(store->purchaseRequests(), ElementsAre("100_coins"));
}

TEST_F(PurchaserTest, ProcessPurchaseOfAnUnknownProductPaysNothingAndIsComplete) {
  Put({.coins = 40});
  Purchaser& shop = OpenReady();
  engine.log().Clear();
  // Calls the handler directly, without a store request. Complete closes the purchase even though
  // nothing is paid, so an id the shop does not know is not left open.
  EXPECT_EQ(shop.ProcessPurchase({{"gems_1000", "gems_1000"}, "t1"}), gloam::ProcessingResult::Complete);
  // Differs from a real product only by the capital C.
  EXPECT_EQ(shop.ProcessPurchase({{"100_Coins", "100_Coins"}, "t2"}), gloam::ProcessingResult::Complete)
      << "ids compare case-sensitively";
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 40);
  EXPECT_THAT(Lines(), ElementsAre("ProcessPurchase: FAIL. Unrecognized product: 'gems_1000'",
                                   "ProcessPurchase: FAIL. Unrecognized product: '100_Coins'"));
}

TEST_F(PurchaserTest, APaidPurchaseTheBalanceCannotTakeStaysPendingInsteadOfBeingLost) {
  // 999,999,500 + 500 is exactly the cap, so the request is let through. The five coins added
  // afterwards make the total 1,000,000,005, and the cap is checked a second time when the store
  // answers.
  Put({.coins = 999'999'500});
  Purchaser& shop = OpenReady();
  shop.Buy500Coins();
  // A roulette prize lands before the store answers.
  engine.Find("Shop")->GetComponent<GUIScripts::Currency>()->Add(5);
  engine.Step(kFrame);
  EXPECT_EQ(Balance().Count(), 999'999'505);
  EXPECT_THAT(store->completedPurchases(), IsEmpty());
  // Stops here when the list is empty, since the next line reads its first entry. An unfinished
  // purchase is one the store still holds, so the player's money is not lost.
  ASSERT_EQ(store->unfinishedPurchases().size(), 1u);
  EXPECT_EQ(store->unfinishedPurchases()[0].productId, "500_coins");
}

TEST_F(PurchaserTest, AStoreFailureIsLoggedWithTheStoreIdAndReasonAndPaysNothing) {
  Put({.coins = 40});
  Purchaser& shop = OpenReady();
  engine.log().Clear();
  // Has to be set before the step in which the store answers. The shop itself accepts the request,
  // so the failure arrives only through the listener.
  store->FailNextPurchase(gloam::PurchaseFailureReason::UserCancelled);
  shop.Buy250Coins();
  engine.Step(kFrame);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 40);
  // Failures reported by the store are kept apart from lastRefusal, which holds the shop's own
  // decision at the time of the call.
  EXPECT_EQ(shop.lastPurchaseFailure, gloam::PurchaseFailureReason::UserCancelled);
  EXPECT_THAT(Lines(), ElementsAre("Purchasing product asychronously: '250_coins'",
                                   "OnPurchaseFailed: FAIL. Product: '250_coins', PurchaseFailureReason: UserCancelled"));
}

TEST_F(PurchaserTest, AnUnavailableProductIsNotBought) {
  // Set before the shop opens, so the product is already unavailable when the store initialises.
  store->SetAvailable("100_coins", false);
  Purchaser& shop = OpenReady();
  engine.log().Clear();
  shop.Buy100coins();
  EXPECT_EQ(shop.lastRefusal, Refusal::ProductNotAvailable);
  EXPECT_THAT(store->purchaseRequests(), IsEmpty());
  EXPECT_THAT(Lines(), ElementsAre("BuyProductID: FAIL. Not purchasing product, either is not found or is not "
                                   "available for purchase"));
}

TEST_F(PurchaserTest, BuyingBeforeTheStoreHasAnsweredSaysNotInitialised) {
  // Open stops after one step, when initialisation has been requested but not answered.
  Purchaser& shop = Open();
  shop.Buy100coins();
  EXPECT_EQ(shop.lastRefusal, Refusal::StoreNotInitialized);
  EXPECT_THAT(Lines(), ElementsAre("BuyProductID FAIL. Not initialized."));
}

TEST_F(PurchaserTest, AFailedInitialisationIsLoggedAndTriedAgainByTheNextShop) {
  store->FailNextInitialization(gloam::InitializationFailureReason::StoreUnavailable);
  Purchaser& shop = OpenReady();
  EXPECT_THAT(Lines(), ElementsAre("OnInitializeFailed InitializationFailureReason:StoreUnavailable"));
  // A failed initialisation leaves no controller behind. That is what makes the next shop ask
  // again, and the call count reaches 2 below.
  EXPECT_TRUE(Purchaser::m_StoreController.expired());
  shop.Buy100coins();
  EXPECT_EQ(shop.lastRefusal, Refusal::StoreNotInitialized);

  engine.log().Clear();
  OpenReady();  // the menu is entered again
  EXPECT_EQ(store->initializeCalls(), 2);
  EXPECT_THAT(Lines(), ElementsAre("OnInitialized: PASS"));
  EXPECT_FALSE(Purchaser::m_StoreController.expired());
}

TEST_F(PurchaserTest, ALaterShopSkipsInitialisationAndHearsTheStore) {
  Put({.coins = 0});
  OpenReady();
  // The controller from the first shop is still alive, so this one does not initialise again and
  // the count stays at 1.
  Purchaser& second = OpenReady();
  EXPECT_EQ(store->initializeCalls(), 1);
  // The first shop was destroyed with its scene, so the second must take over as listener even
  // though it skips initialisation. Otherwise the purchase below would reach nobody and stay
  // unpaid.
  EXPECT_EQ(store->listener(), &second);
  second.Buy100coins();
  engine.Step(kFrame);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
}

TEST_F(PurchaserTest, APurchaseAnsweredAfterTheShopIsGoneIsPaidByTheNextShop) {
  Put({.coins = 0});
  // No step follows the request, so the answer is still outstanding when the next scene destroys
  // the shop.
  OpenReady().Buy250Coins();
  engine.LoadSceneFromText("game.json", R"({"objects": []})");
  // Two steps give the store time to answer while nobody listens. The coins stay at 0 and the
  // purchase waits.
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 0);
  // The destroyed shop has withdrawn itself, so the store does not call into a dead object.
  EXPECT_EQ(store->listener(), nullptr);
  // The waiting purchase is handed over during these two steps, without a new request, and pays 0
  // + 250.
  OpenReady();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 250);
  EXPECT_EQ(Label("coinsCountText"), "250");
}

TEST_F(PurchaserTest, ALostBalanceLabelIsFoundAgainByName) {
  Put({.coins = 0});
  Purchaser& shop = OpenReady();
  // Destroys the label the balance was using. The replacement stands at the top level instead of
  // under Canvas, so the path from the scene data no longer leads to it and only its name does.
  engine.Destroy(engine.Find("Canvas/coinsCountText"));
  engine.CreateObject("coinsCountText").AddComponent<gloam::ui::Text>();
  shop.Buy100coins();
  engine.Step(kFrame);
  EXPECT_EQ(engine.Find("coinsCountText")->GetComponent<gloam::ui::Text>()->text, "100");
}

// --- restoring purchases ----------------------------------------------------

TEST_F(PurchaserTest, RestoringBeforeInitialisationOnlySaysSo) {
  Purchaser& shop = Open();
  shop.RestorePurchases();
  // The store gets ready in this step, and only its own line is added: the earlier restore request
  // was not remembered for later.
  engine.Step(kFrame);
  EXPECT_THAT(Lines(), ElementsAre("RestorePurchases FAIL. Not initialized.", "OnInitialized: PASS"));
}

// The fixture uses the default store module, which is not an Apple one. The test after this
// changes the module and gets a real restore.
TEST_F(PurchaserTest, RestoringIsNotSupportedOffApplePlatforms) {
  Purchaser& shop = OpenReady();
  engine.log().Clear();
  shop.RestorePurchases();
  EXPECT_THAT(Lines(), ElementsAre("RestorePurchases FAIL. Not supported on this platform. Current = Linux"));
}

// Builds its own engine in each round because the platform belongs to the store module, which has
// to be chosen before the engine exists.
TEST(PurchaserOnApple, RestoringAsksTheStoreAndReportsItsAnswer) {
  for (const auto platform : {gloam::StorePlatform::ApplePhone, gloam::StorePlatform::AppleDesktop}) {
    SCOPED_TRACE(std::string(gloam::ToString(platform)));
    auto owned = std::make_unique<gloam::SandboxStore>(gloam::StoreModule{"AppleAppStore", platform});
    gloam::SandboxStore* store = owned.get();
    // Registered before the shop starts; it is the purchase the restore is expected to bring back.
    store->AddRestorablePurchase("100_coins");
    gloam::EngineOptions options;
    options.store = std::move(owned);
    gloam::Engine engine{std::move(options)};
    engine.LoadSceneFromText("menu.json", kShop);
    engine.Step(kFrame);
    engine.Step(kFrame);
    engine.log().Clear();
    engine.Find("Shop")->GetComponent<Purchaser>()->RestorePurchases();
    engine.Step(kFrame);
    std::vector<std::string> lines;
    // Unlike Lines(), this takes entries of every level, so an unexpected warning would fail the
    // match too.
    for (const auto& e : engine.log().entries()) lines.push_back(e.text);
    // The order matters: restored purchases go through the normal payment first, and the store's
    // overall answer comes after them.
    EXPECT_THAT(lines, ElementsAre("RestorePurchases started ...", "ProcessPurchase: PASS. Product: '100_coins'",
                                   "RestorePurchases continuing: True. If no further messages, no purchases "
                                   "available to restore."));
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100);
  }
}

// --- roulette prizes --------------------------------------------------------

TEST_F(PurchaserTest, EachRoulettePrizeIsPaidByNameAndTheStripEmptiesTwoAndAHalfSecondsLater) {
  struct Case {
    const char* prize;
    Stored after;
    const char* label;
    const char* shown;
  };
  // Every stock starts at a different number, so a prize paid into the wrong one cannot go
  // unnoticed.
  const Stored start{.coins = 10, .hands = 1, .shields = 2, .spears = 3, .saveme = 4};
  // The positional values are coins, hands, shields, spears and save-me. Image50 gives 10 + 50 =
  // 60 coins and ImageShield5 gives 2 + 5 = 7 shields, while ImageSkull changes nothing.
  const Case cases[] = {
      {"Image5", {15, 1, 2, 3, 4}, "coinsCountText", "15"},
      {"Image10", {20, 1, 2, 3, 4}, "coinsCountText", "20"},
      {"Image50", {60, 1, 2, 3, 4}, "coinsCountText", "60"},
      {"Image100", {110, 1, 2, 3, 4}, "coinsCountText", "110"},
      {"ImageHand5", {10, 6, 2, 3, 4}, "Hand", "now: 6"},
      {"ImageShield5", {10, 1, 7, 3, 4}, "Shield", "now: 7"},
      {"ImageSpears5", {10, 1, 2, 8, 4}, "Spears", "now: 8"},
      {"ImageSkull", {10, 1, 2, 3, 4}, "coinsCountText", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prize);
    Put(start);
    OpenReady();
    const gloam::Template* prize = engine.activeScene().FindTemplate(c.prize);
    // The roulette is not spun. The prize is put straight onto the strip, where the window's
    // collider finds it.
    engine.pool().Spawn(*prize, engine.Find("Strip"));
    engine.Step(kFrame);  // the window meets the item
    engine.Step(kFrame);  // and stays on it
    // Raised by hand in place of a finished spin. It must come after the two steps, since the
    // prize is the item the window is resting on.
    Roulette::WinEvent.Raise();
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), c.after.coins);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), c.after.hands);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Shields), c.after.shields);
    EXPECT_EQ(SecurePrefs::GetInt(keys::Spears), c.after.spears);
    EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), c.after.saveme);
    EXPECT_EQ(Label(c.label), c.shown);

    // 2.4 and 2.4 + 0.2 = 2.6 seconds enclose the delay of 2.5, with some room for frame rounding.
    engine.RunFor(2.4f);
    EXPECT_EQ(engine.pool().CountParked(*prize), 0u) << "still on the strip";
    engine.RunFor(0.2f);
    // Parked means returned to the pool, so the strip's item is kept for reuse.
    EXPECT_EQ(engine.pool().CountParked(*prize), 1u) << "the strip is emptied";
  }
}

TEST_F(PurchaserTest, AStockPrizeBuildsOnTheStoredValue) {
  Put({.shields = 2});
  OpenReady();
  // As with purchases, the label builds on the shop's copy, 2 + 5 = 7, and storage on its own
  // value, 10 + 5 = 15.
  SecurePrefs::SetInt(keys::Shields, 10);
  engine.pool().Spawn(*engine.activeScene().FindTemplate("ImageShield5"), engine.Find("Strip"));
  engine.Step(kFrame);
  engine.Step(kFrame);
  Roulette::WinEvent.Raise();
  EXPECT_EQ(Label("Shield"), "now: 7");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Shields), 15);
}

TEST_F(PurchaserTest, TheShopStopsListeningToTheRouletteWhenDestroyed) {
  OpenReady();
  // The event is static and outlives scenes. A handler left behind would be called on a destroyed
  // shop at the next win.
  EXPECT_EQ(Roulette::WinEvent.size(), 1u);
  engine.LoadSceneFromText("game.json", R"({"objects": []})");
  EXPECT_EQ(Roulette::WinEvent.size(), 0u);
}

// --- a failing store -------------------------------------------------------

class PurchaserFailingPrefsTest : public PurchaserTest {
protected:
  // The base has already built an ordinary engine; this adds a second one whose prefs can be told
  // to fail, and points store at the new engine's store. Helpers such as Shop() and Label() still
  // look into the first engine, so these tests go through other instead.
  PurchaserFailingPrefsTest() {
    auto prefs = std::make_unique<economytest::FailingPrefs>();
    failing = prefs.get();
    gloam::EngineOptions options = Options(store);
    options.prefs = std::move(prefs);
    other = std::make_unique<gloam::Engine>(std::move(options));
  }
  // As a member of the derived class it is destroyed before the base's engine.
  std::unique_ptr<gloam::Engine> other;  // current while it lives
  economytest::FailingPrefs* failing = nullptr;
};

TEST_F(PurchaserFailingPrefsTest, CoinsComeBackWhenWhatTheyBoughtCannotBeStored) {
  Put({.coins = 5, .hands = 1});
  other->LoadSceneFromText("menu.json", kShop);
  other->Step(kFrame);
  Purchaser& shop = *other->Find("Shop")->GetComponent<Purchaser>();
  // Prefs see only hashed names, so the plain key would match nothing. Coins can still be written,
  // which lets the price of two be put back.
  failing->failKey = SecurePrefs::HashedName(keys::Hands);
  // The error still reaches the caller, but only after the coins, the stock and both labels are as
  // they were.
  EXPECT_THROW(shop.BuyHand(), gloam::StoreError);
  EXPECT_EQ(shop.lastRefusal, Refusal::StoreFailed);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 5);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 1);
  EXPECT_EQ(other->Find("Canvas/coinsCountText")->GetComponent<gloam::ui::Text>()->text, "5");
  EXPECT_EQ(other->Find("Canvas/Hand")->GetComponent<gloam::ui::Text>()->text, "now: 1");
}

TEST_F(PurchaserFailingPrefsTest, PaidCoinsThatCannotBeSavedLeaveThePurchaseOpen) {
  Put({.coins = 5});
  other->LoadSceneFromText("menu.json", kShop);
  other->Step(kFrame);
  other->Step(kFrame);
  other->Find("Shop")->GetComponent<Purchaser>()->Buy100coins();
  // Set after the request, so that only the payment in the next step fails. The step does not
  // throw: the balance returns to 5 and the purchase stays unfinished.
  failing->failKey = SecurePrefs::HashedName(keys::Coins);
  other->Step(kFrame);
  EXPECT_EQ(other->Find("Shop")->GetComponent<GUIScripts::Currency>()->Count(), 5);
  EXPECT_THAT(store->completedPurchases(), IsEmpty());
  EXPECT_EQ(store->unfinishedPurchases().size(), 1u);
  failing->failKey.clear();
}

// --- scene data -------------------------------------------------------------

TEST_F(PurchaserTest, SceneDataMustGiveTwoEnergyItemsAndFourStockLabels) {
  std::string broken = kShop;
  // Must match the line in kShop character for character. If it is not found, replace throws
  // std::out_of_range, so a change in kShop's spacing shows up here.
  const std::string four = R"("stockLabels": ["Canvas/Hand", "Canvas/Shield", "Canvas/Spears", "Canvas/SaveMe"])";
  // Leaves one label where four are needed. The scene is then rejected while loading, before any
  // step.
  broken.replace(broken.find(four), four.size(), R"("stockLabels": ["Canvas/Hand"])");
  EXPECT_THROW(engine.LoadSceneFromText("menu.json", broken), gloam::SceneLoadError);
}

}  // namespace
