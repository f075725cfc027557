/*
 * Runs a shop that sells stock items and energies for coins, sells coins through the platform's
 * store, and pays out roulette prizes. Start loads the balance, the stocks and the energy record
 * into memory, shows them and makes this object the store's listener. A purchase for coins goes
 * through Charge, which stores the new balance and the item in one batch before the display
 * changes. A purchase of coins is just started here; the coins arrive later, in ProcessPurchase.
 * The two store handles are static and serve one shop after another.
 */
#include <gloamrest/economy/Purchaser.h>

#include <array>
#include <exception>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include <gloamrest/economy/CoinCap.h>
#include <gloamrest/economy/Currency.h>
#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/Roulette.h>
#include "platform/engine/core/ThreadStatics.h"

namespace other {

namespace {

// The initialiser runs for its side effect, the registration of a callback that empties both store
// handles. Nothing reads the bool.
[[maybe_unused]] const bool kStoreHandlesArePerThread = gloam::ThreadStatics::Register([] {
  Purchaser::m_StoreController.reset();
  Purchaser::m_StoreExtensionProvider.reset();
});

// Positions in stockLabels and energyItems. The check in Reflect tests the sizes and not the
// order, so a wrong number here would update another item's widget without an error.
constexpr std::size_t kHandLabel = 0;
constexpr std::size_t kShieldLabel = 1;
constexpr std::size_t kSpearsLabel = 2;
constexpr std::size_t kSaveMeLabel = 3;
constexpr std::size_t kRedItem = 0;
constexpr std::size_t kBlackItem = 1;
constexpr std::int32_t kStockPrize = 5;
constexpr float kRecycleDelay = 2.5f;

// Ties a roulette image name to its coins. The name must equal the text from GetWinnerItem
// exactly: "Image50" adds 50, an unlisted name adds no coins.
struct CoinPrize {
  std::string_view name;
  int amount;
};
constexpr std::array<CoinPrize, 4> kCoinPrizes{{{"Image5", 5}, {"Image10", 10}, {"Image50", 50}, {"Image100", 100}}};

gloam::InAppStore& Store() { return gloam::Engine::Current().store(); }

}  // namespace

// Holds a pointer to the counter member, the label position and the preference key, so that
// BuyStock, AddToStock and ShowStock can serve the four stocks with the same code through
// this->*stock.count.
const Purchaser::Stock Purchaser::handStock{&Purchaser::countHands, kHandLabel, keys::Hands};
const Purchaser::Stock Purchaser::shieldStock{&Purchaser::countShields, kShieldLabel, keys::Shields};
const Purchaser::Stock Purchaser::spearsStock{&Purchaser::countSpears, kSpearsLabel, keys::Spears};
const Purchaser::Stock Purchaser::saveMeStock{&Purchaser::countSaveMe, kSaveMeLabel, keys::SaveMe};

// The views refer to string literals and stay valid for the whole run. A value outside the
// enumerators falls through to the last return.
std::string_view Purchaser::Describe(Refusal refusal) {
  switch (refusal) {
    case Refusal::None: return "";
    case Refusal::NotEnoughCoins: return "not enough coins";
    case Refusal::OwnedAlready: return "owned already";
    case Refusal::AtTheCap: return "at the cap";
    case Refusal::StoreNotInitialized: return "the store is not initialised yet";
    case Refusal::ProductNotAvailable: return "the product is not available";
    case Refusal::StoreFailed: return "the store failed";
  }
  return "";
}

// --- lifecycle -----------------------------------------------------------

void Purchaser::Start() {
  // OnDestroy builds the same callback to unsubscribe. The two must stay a pair, or the event
  // would keep calling a destroyed shop.
  Roulette::WinEvent.Subscribe(Callback::Bind(this, &Purchaser::GiveItem));

  currency = gameObject().AddComponent<GUIScripts::Currency>();
  // The balance has to be loaded before ShowBalance reads its count.
  currency->GetPrefs();
  ShowBalance();
  currency->text = textCurrency;

  // A stock that was never stored, or whose text cannot be read, starts at 0, the default of the
  // one-argument GetInt.
  countHands = Safe::SafeInt(SecurePrefs::GetInt(keys::Hands));
  countShields = Safe::SafeInt(SecurePrefs::GetInt(keys::Shields));
  countSpears = Safe::SafeInt(SecurePrefs::GetInt(keys::Spears));
  countSaveMe = Safe::SafeInt(SecurePrefs::GetInt(keys::SaveMe));

  for (const Stock* stock : {&handStock, &shieldStock, &spearsStock, &saveMeStock}) ShowStock(*stock);

  RestoreBuyedItems();

  // A weak handle expires when its controller is destroyed, so the store is also initialised anew
  // after such a loss, not just for the first shop.
  if (m_StoreController.expired()) {
    InitializePurchasing();
  } else {
    // The store was initialised by an earlier shop, which is gone: its answers
    // come here now.
    Store().SetListener(this);
  }
}

// Drops the callbacks that point to this object. The listener is cleared just when it is still
// this shop, because a newer shop may already have taken the place and must keep it.
void Purchaser::OnDestroy() {
  Roulette::WinEvent.Unsubscribe(Callback::Bind(this, &Purchaser::GiveItem));
  // The store keeps what it has for us until the next shop listens.
  if (Store().listener() == this) Store().SetListener(nullptr);
}

// A missing key stands for the default record. The shop keeps the parsed record's own text instead
// of the raw stored one, so BuyEnergy later starts from a form that ToString produced.
void Purchaser::RestoreBuyedItems() {
  const std::string stored = SecurePrefs::HasKey(keys::Energy) ? SecurePrefs::GetString(keys::Energy)
                                                               : std::string(EnergyRecord::Default);
  const EnergyRecord record = EnergyRecord::FromStored(stored);
  energy = record.ToString();
  // Only the flags are looked at: a longer record's index digits are not flags.
  if (record.Owned(EnergyRecord::Red)) Tint(kRedItem);
  if (record.Owned(EnergyRecord::Black)) Tint(kBlackItem);
}

// --- widgets -------------------------------------------------------------

void Purchaser::ShowBalance() {
  if (textCurrency != nullptr && currency != nullptr) textCurrency->text = std::to_string(currency->Count());
}

// Writes a text such as "now: 7" from the counter in memory, not from the preferences, so the
// counter must be set first. A missing label is skipped.
void Purchaser::ShowStock(const Stock& stock) {
  if (stock.label < stockLabels.size() && stockLabels[stock.label] != nullptr)
    stockLabels[stock.label]->text = "now: " + (this->*stock.count).ToString();
}

void Purchaser::Tint(std::size_t item) {
  if (item < energyItems.size() && energyItems[item] != nullptr) energyItems[item]->color = color;
}

// --- buying for coins ----------------------------------------------------

template <class Store, class Show>
void Purchaser::Charge(std::int32_t cost, Store store, Show show) {
  // Callers check the balance with IsCanRemove first. The coins leave the count in memory before
  // Save, so that the batch stores the reduced balance: with 100 coins and a cost of 30 it holds
  // 70 together with the item. Store is the template parameter here and hides the function of that
  // name.
  currency->Remove(cost);
  try {
    gloam::Prefs::Batch batch;
    currency->Save();
    store();
    batch.Commit();
  } catch (...) {
    // The batch was destroyed without a commit before this handler runs. In the example the count
    // returns from 70 to 100, show is not called, and the rethrow skips the caller's line that
    // sets lastRefusal to None.
    lastRefusal = Refusal::StoreFailed;
    currency->Add(cost);  // the batch left the stored balance as it was
    ShowBalance();
    throw;
  }
  ShowBalance();
  // Comes after the commit, so the counter or the tint changes just when the item is really
  // stored.
  show();
}

void Purchaser::BuyStock(const Stock& stock, std::int32_t cost) {
  if (currency == nullptr) return;  // pressed before the shop's first step
  if (!currency->IsCanRemove(cost)) {
    lastRefusal = Refusal::NotEnoughCoins;
    return;
  }
  const std::int32_t held = (this->*stock.count).GetValue();
  // The stored value is the base of the write; it must stay under the cap too.
  const std::int32_t stored = SecurePrefs::GetInt(stock.key);
  // The counter in memory and the stored value can differ, and each grows from its own base: held
  // 4 and stored 2 become 5 and 3. Both results must fit under the cap.
  if (!coincap::CanAdd(maxValue, held, 1) || !coincap::CanAdd(maxValue, stored, 1)) {
    lastRefusal = Refusal::AtTheCap;
    return;
  }
  Charge(
      cost, [&] { SecurePrefs::SetInt(stock.key, stored + 1); },
      [&] {
        this->*stock.count = Safe::SafeInt(held + 1);
        ShowStock(stock);
      });
  lastRefusal = Refusal::None;
}

void Purchaser::BuySaveMe() { BuyStock(saveMeStock, costOfSaveMe); }
void Purchaser::BuyHand() { BuyStock(handStock, costOfHand); }
void Purchaser::BuyShield() { BuyStock(shieldStock, costOfShield); }
void Purchaser::BuySpear() { BuyStock(spearsStock, costOfSpear); }

void Purchaser::BuyEnergy(int flag, std::size_t item, std::int32_t cost) {
  if (currency == nullptr) return;
  const EnergyRecord record = EnergyRecord::FromStored(energy);
  // Ownership is tested before the coins, so an owned energy reports OwnedAlready even when the
  // balance is too low.
  if (record.Owned(flag)) {
    lastRefusal = Refusal::OwnedAlready;
    return;
  }
  if (!currency->IsCanRemove(cost)) {
    lastRefusal = Refusal::NotEnoughCoins;
    return;
  }
  // Keeps the selection of the shop's copy, as loaded when the shop started.
  const std::string next = record.WithOwned(flag).ToString();
  // The shop's copy changes inside show. After a failed write it still lacks the flag, and the
  // energy can be bought again.
  Charge(
      cost, [&] { SecurePrefs::SetString(keys::Energy, next); },
      [&] {
        energy = next;
        Tint(item);
      });
  lastRefusal = Refusal::None;
}

void Purchaser::BuyRedEnergy() { BuyEnergy(EnergyRecord::Red, kRedItem, costOfRedEnergy); }
void Purchaser::BuyBlackEnergy() { BuyEnergy(EnergyRecord::Black, kBlackItem, costOfBlackEnergy); }

// --- buying coins --------------------------------------------------------

void Purchaser::BuyCoins(int amount, const std::string& productId) {
  if (currency == nullptr) return;
  // The cap is checked before the player pays. ProcessPurchase checks it again, since a roulette
  // prize can raise the balance before the store answers.
  if (!currency->IsCanAdd(amount)) {
    lastRefusal = Refusal::AtTheCap;
    return;
  }
  // Must come before the call: BuyProductID writes lastRefusal just on failure, and setting None
  // afterwards would erase its answer.
  lastRefusal = Refusal::None;
  BuyProductID(productId);
}

void Purchaser::Buy100coins() { BuyCoins(100, coins100Id); }
void Purchaser::Buy250Coins() { BuyCoins(250, coins250Id); }
void Purchaser::Buy500Coins() { BuyCoins(500, coins500Id); }

// OnInitialized sets both handles. They are weak, so a true result does not keep the objects
// alive, and callers lock a handle before using it.
bool Purchaser::IsInitialized() { return !m_StoreController.expired() && !m_StoreExtensionProvider.expired(); }

// Starts a purchase and returns without its result, which comes through ProcessPurchase or
// OnPurchaseFailed. No refusal therefore does not mean that coins were added. Standard exceptions
// end here as StoreFailed instead of reaching the button that was pressed.
void Purchaser::BuyProductID(const std::string& productId) {
  try {
    if (IsInitialized()) {
      // The local shared_ptr keeps the controller alive while the plain product pointer obtained
      // from it is in use. A null controller ends in the branch for unavailable products.
      const std::shared_ptr<gloam::StoreController> controller = m_StoreController.lock();
      const gloam::Product* product = controller ? controller->FindProduct(productId) : nullptr;
      if (product != nullptr && product->availableToPurchase) {
        gloam::Log::Info(fmt::format("Purchasing product asychronously: '{}'", product->id));
        // Cleared before the purchase starts, so that a failure reported during InitiatePurchase
        // is not wiped out.
        lastPurchaseFailure.reset();
        controller->InitiatePurchase(*product);
      } else {
        gloam::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        lastRefusal = Refusal::ProductNotAvailable;
      }
    } else {
      gloam::Log::Info("BuyProductID FAIL. Not initialized.");
      lastRefusal = Refusal::StoreNotInitialized;
    }
  } catch (const std::exception& e) {
    gloam::Log::Info(std::string("BuyProductID: FAIL. Exception during purchase. ") + e.what());
    lastRefusal = Refusal::StoreFailed;
  }
}

void Purchaser::InitializePurchasing() {
  if (IsInitialized()) return;
  gloam::InAppStore& store = Store();
  gloam::ProductCatalog builder(store.defaultModule());
  const auto add = [&](const std::string& id, const std::string& apple, const std::string& google,
                       const std::string& windowsPhone8, const std::string& winRT) {
    // The first argument is the shop's own id, the one ProcessPurchase compares; the ids in braces
    // belong to the single stores. A consumable product can be bought repeatedly.
    builder.AddProduct(id, gloam::ProductType::Consumable,
                       {{apple, "AppleAppStore"}, {google, "GooglePlay"}, {windowsPhone8, "WinRT"}, {winRT, "WinRT"}});
  };
  add(coins100Id, coins100AppleConsumable, coins100GooglePlayConsumable, coins100WindowsPhone8Consumable,
      coins100WinRTConsumable);
  add(coins250Id, coins250AppleConsumable, coins250GooglePlayConsumable, coins250WindowsPhone8Consumable,
      coins250WinRTConsumable);
  add(coins500Id, coins500AppleConsumable, coins500GooglePlayConsumable, coins500WindowsPhone8Consumable,
      coins500WinRTConsumable);
  // Makes this object the listener. The handles are filled when OnInitialized is called, so
  // IsInitialized can still be false after this returns.
  store.Initialize(*this, builder);
}

void Purchaser::RestorePurchases() {
  if (!IsInitialized()) {
    gloam::Log::Info("RestorePurchases FAIL. Not initialized.");
    return;
  }
  const gloam::StorePlatform platform = Store().platform();
  const std::shared_ptr<gloam::StoreExtensions> extensions = m_StoreExtensionProvider.lock();
  gloam::AppleStoreExtension* apple = extensions ? extensions->apple() : nullptr;
  // Both an Apple platform and its extension object are needed. If either is absent, the call ends
  // with the log line below and nothing is restored.
  const bool applePlatform =
      platform == gloam::StorePlatform::ApplePhone || platform == gloam::StorePlatform::AppleDesktop;
  if (applePlatform && apple != nullptr) {
    gloam::Log::Info("RestorePurchases started ...");
    // Logs only: the shop may be gone when the answer comes.
    apple->RestoreTransactions([](bool result) {
      gloam::Log::Info(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                       ". If no further messages, no purchases available to restore.");
    });
    return;
  }
  gloam::Log::Info("RestorePurchases FAIL. Not supported on this platform. Current = " +
                   std::string(gloam::ToString(platform)));
}

// --- store listener ------------------------------------------------------

void Purchaser::OnInitialized(std::shared_ptr<gloam::StoreController> controller,
                              std::shared_ptr<gloam::StoreExtensions> extensions) {
  gloam::Log::Info("OnInitialized: PASS");
  // Kept as weak handles: the shop takes no share in the ownership, and they lapse when the last
  // owner lets go.
  m_StoreController = controller;
  m_StoreExtensionProvider = extensions;
}

// The handles stay as they were. If they are empty, BuyProductID keeps answering
// StoreNotInitialized, and the next shop's Start tries again.
void Purchaser::OnInitializeFailed(gloam::InitializationFailureReason reason) {
  gloam::Log::Info("OnInitializeFailed InitializationFailureReason:" + std::string(gloam::ToString(reason)));
}

gloam::ProcessingResult Purchaser::ProcessPurchase(const gloam::PurchaseArgs& args) {
  const std::string& id = args.purchasedProduct.id;
  // 0 marks an id that matches none of the three packs. Such a purchase is answered with Complete,
  // because another delivery would meet the same ids and fail again.
  int amount = 0;
  if (id == coins100Id) {
    amount = 100;
  } else if (id == coins250Id) {
    amount = 250;
  } else if (id == coins500Id) {
    amount = 500;
  }
  if (amount == 0) {
    gloam::Log::Info(fmt::format("ProcessPurchase: FAIL. Unrecognized product: '{}'", id));
    return gloam::ProcessingResult::Complete;
  }
  gloam::Log::Info(fmt::format("ProcessPurchase: PASS. Product: '{}'", id));
  // Paid coins that cannot be added or saved are not reported complete: the
  // purchase stays open and the store delivers it again, instead of losing it.
  if (currency == nullptr || !currency->IsCanAdd(amount)) {
    gloam::Log::Info(fmt::format("ProcessPurchase: the balance cannot take the coins; '{}' stays pending", id));
    return gloam::ProcessingResult::Pending;
  }
  // Tells whether the coins reached the count before an exception. With 40 coins and a pack of
  // 100, a throwing Save leaves 140 and the handler returns to 40; if Add itself threw and left
  // 40, nothing is taken away.
  const std::int32_t before = currency->Count();
  try {
    AddCoins(amount);
  } catch (const std::exception& e) {
    if (currency->Count() != before) currency->Remove(amount);
    gloam::Log::Error(fmt::format("ProcessPurchase: coins not saved; '{}' stays pending: {}", id, e.what()));
    return gloam::ProcessingResult::Pending;
  }
  return gloam::ProcessingResult::Complete;
}

void Purchaser::AddCoins(int count) {
  currency->Add(count);
  currency->Save();
  // The label can be destroyed along with its scene, so a live one is looked up by object name. If
  // there is none, the pointer becomes null and ShowBalance skips it.
  if (textCurrency == nullptr || textCurrency->gameObject().isDestroyed()) {
    gloam::SceneObject* label = gloam::Engine::Current().Find("coinsCountText");
    textCurrency = label != nullptr ? label->GetComponent<gloam::ui::Text>() : nullptr;
  }
  ShowBalance();
}

void Purchaser::OnPurchaseFailed(const gloam::Product& product, gloam::PurchaseFailureReason reason) {
  // Kept apart from lastRefusal, which covers attempts stopped on the shop's side and is left
  // alone here.
  lastPurchaseFailure = reason;
  gloam::Log::Info(fmt::format("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
                               product.storeSpecificId, gloam::ToString(reason)));
}

// --- roulette prizes -----------------------------------------------------

void Purchaser::AddToStock(const Stock& stock, std::int32_t amount) {
  // No cap for prizes, but no wrap past the integer's end either.
  const auto plus = [amount](std::int32_t v) {
    // Compares before adding, so the sum itself cannot overflow; amount must not be negative. With
    // amount 5 the limit is 2147483642: from there the sum is exactly the maximum, and a larger v
    // gives the maximum too.
    return v > std::numeric_limits<std::int32_t>::max() - amount ? std::numeric_limits<std::int32_t>::max()
                                                                 : v + amount;
  };
  this->*stock.count = Safe::SafeInt(plus((this->*stock.count).GetValue()));
  ShowStock(stock);
  SecurePrefs::SetInt(stock.key, plus(SecurePrefs::GetInt(stock.key)));
}

// Runs on a roulette win. Without a live roulette the name is empty and matches no prize, but the
// recycling routine is still started.
void Purchaser::GiveItem() {
  const bool rouletteLive = roulette != nullptr && !roulette->gameObject().isDestroyed();
  const std::string name = rouletteLive ? roulette->GetWinnerItem() : std::string();
  const std::array<std::pair<std::string_view, const Stock*>, 3> stockPrizes{
      {{"ImageHand5", &handStock}, {"ImageShield5", &shieldStock}, {"ImageSpears5", &spearsStock}}};

  for (const CoinPrize& prize : kCoinPrizes) {
    if (name != prize.name) continue;
    currency->Add(prize.amount);
    currency->Save();
    ShowBalance();
  }
  for (const auto& [prizeName, stock] : stockPrizes) {
    if (name == prizeName) AddToStock(*stock, kStockPrize);
  }
  StartRoutine(RecycleItems());
}

gloam::Routine Purchaser::RecycleItems() {
  co_await gloam::WaitForSeconds{kRecycleDelay};
  // Tested again after the wait of 2.5 seconds, since the roulette may have been destroyed in the
  // meantime.
  if (roulette != nullptr && !roulette->gameObject().isDestroyed()) roulette->RecycleAllItems();
}

// --- scene data ----------------------------------------------------------

void Purchaser::Reflect(gloam::TypeBuilder<Purchaser>& t) {
  t.Field("textCurrency", &Purchaser::textCurrency)
      .Field("roulette", &Purchaser::roulette)
      .Field("energyItems", &Purchaser::energyItems)
      .Field("stockLabels", &Purchaser::stockLabels)
      .Field("color", &Purchaser::color)
      .Method("Buy100coins", &Purchaser::Buy100coins)
      .Method("Buy250Coins", &Purchaser::Buy250Coins)
      .Method("Buy500Coins", &Purchaser::Buy500Coins)
      .Method("BuySaveMe", &Purchaser::BuySaveMe)
      .Method("BuyHand", &Purchaser::BuyHand)
      .Method("BuyShield", &Purchaser::BuyShield)
      .Method("BuySpear", &Purchaser::BuySpear)
      .Method("BuyRedEnergy", &Purchaser::BuyRedEnergy)
      .Method("BuyBlackEnergy", &Purchaser::BuyBlackEnergy)
      .Method("RestorePurchases", &Purchaser::RestorePurchases)
      .Method("InitializePurchasing", &Purchaser::InitializePurchasing)
      .Method("BuyConsumable", &Purchaser::BuyConsumable)
      .Method("BuyNonConsumable", &Purchaser::BuyNonConsumable)
      .Method("BuySubscription", &Purchaser::BuySubscription)
      .Check([](const Purchaser& p) -> std::string {
        // An empty result means that the data fit. The sizes follow from the highest positions
        // used above: kBlackItem is 1 and needs two images, kSaveMeLabel is 3 and needs four
        // labels. Null entries pass, and the drawing methods skip them.
        if (p.energyItems.size() != 2) return "energyItems must hold two images: the Red item, then the Black item";
        if (p.stockLabels.size() != 4)
          return "stockLabels must hold four labels: hand, shield, spears, save-me";
        return {};
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::Purchaser, "other::Purchaser");
