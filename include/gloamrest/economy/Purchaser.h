#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/media/Color.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/services/InAppStore.h>

class Roulette;

namespace GUIScripts {
class Currency;
}

namespace other {

/// The shop of the menu (on "Canvas/Shop"): stock and energies for coins, coins for real money
/// through the in-app store service, and the prizes of the slot-strip roulette (paid on
/// Roulette::WinEvent, the strip emptied 2.5 seconds later). At its first step it adds a
/// GUIScripts::Currency beside itself for the balance, reads the stocks and the energy record from
/// the secure store and initialises the store (or takes over the answers of one an earlier shop
/// initialised).
/// A buy for coins takes the cost and stores the balance and the item as one commit; a buy that
/// does nothing says why in lastRefusal. Every Buy* pressed before the shop's first step does
/// nothing.
class Purchaser : public gloam::Component, public gloam::StoreListener {
public:
  /// Set once the store has initialised; shared by every shop of this thread's engine (reset when
  /// the outermost engine of the thread is destroyed). Weak, so that they lapse with the store
  /// service instead of dangling.
  static inline thread_local std::weak_ptr<gloam::StoreController> m_StoreController;
  /// The store's platform extensions, set with m_StoreController.
  static inline thread_local std::weak_ptr<gloam::StoreExtensions> m_StoreExtensionProvider;

  /// The store's product ids of the three coin packs (every platform's id is the same).
  static inline const std::string coins100Id = "100_coins";  ///< the 100-coin pack
  static inline const std::string coins250Id = "250_coins";  ///< the 250-coin pack
  static inline const std::string coins500Id = "500_coins";  ///< the 500-coin pack
  static inline const std::string coins100GooglePlayConsumable = "100_coins";  ///< Google Play id
  static inline const std::string coins100AppleConsumable = "100_coins";  ///< Apple stores id
  static inline const std::string coins100WinRTConsumable = "100_coins";  ///< WinRT id
  static inline const std::string coins100WindowsPhone8Consumable = "100_coins";  ///< Windows Phone 8 id
  static inline const std::string coins250GooglePlayConsumable = "250_coins";  ///< Google Play id
  static inline const std::string coins250AppleConsumable = "250_coins";  ///< Apple stores id
  static inline const std::string coins250WinRTConsumable = "250_coins";  ///< WinRT id
  static inline const std::string coins250WindowsPhone8Consumable = "250_coins";  ///< Windows Phone 8 id
  static inline const std::string coins500GooglePlayConsumable = "500_coins";  ///< Google Play id
  static inline const std::string coins500AppleConsumable = "500_coins";  ///< Apple stores id
  static inline const std::string coins500WinRTConsumable = "500_coins";  ///< WinRT id
  static inline const std::string coins500WindowsPhone8Consumable = "500_coins";  ///< Windows Phone 8 id

  /// Shows the balance (scene data).
  gloam::ui::Text* textCurrency = nullptr;

private:
  GUIScripts::Currency* currency = nullptr;

public:
  /// The slot strip whose prize the shop pays (scene data).
  ::Roulette* roulette = nullptr;

private:
  std::int32_t costOfRedEnergy = 500;
  std::int32_t costOfBlackEnergy = 100;
  std::int32_t costOfSaveMe = 2;
  std::int32_t costOfHand = 2;
  std::int32_t costOfShield = 2;
  std::int32_t costOfSpear = 2;
  std::int32_t maxValue = 1'000'000'000;

public:
  /// The energy items, tinted with `color` once owned: 0 the Red item, 1 the Black one (scene data;
  /// exactly two).
  std::vector<gloam::ui::Image*> energyItems;
  /// The stock labels ("now: 3"): 0 hand, 1 shield, 2 spears, 3 save-me (scene data; exactly four).
  std::vector<gloam::ui::Text*> stockLabels;

private:
  Safe::SafeInt countSaveMe;
  Safe::SafeInt countHands;
  Safe::SafeInt countShields;
  Safe::SafeInt countSpears;
  std::string energy;

public:
  /// Given to an energy item once it is owned (scene data).
  gloam::Color color;

  /// Why the last Buy* call did nothing. The game stays silent about it; tools (the command line)
  /// tell the player.
  enum class Refusal {
    None,
    NotEnoughCoins,
    OwnedAlready,
    AtTheCap,
    StoreNotInitialized,
    ProductNotAvailable,
    StoreFailed,
  };
  /// The last Buy*'s refusal; None after one that went through (or, for coins, was handed to the
  /// store).
  Refusal lastRefusal = Refusal::None;
  /// Why the store refused the last purchase it was asked for (answered in a later frame); empty
  /// while none was refused.
  std::optional<gloam::PurchaseFailureReason> lastPurchaseFailure;
  /// "not enough coins", "owned already", "at the cap", ...; empty for None.
  static std::string_view Describe(Refusal refusal);

  /// Asks the store for 100 coins (the coins arrive through ProcessPurchase, in a later frame);
  /// refused when they would pass the cap or the store is not ready.
  void Buy100coins();
  /// Likewise for 250 coins.
  void Buy250Coins();
  /// Likewise for 500 coins.
  void Buy500Coins();
  /// One save-me for 2 coins.
  void BuySaveMe();
  /// One hand skill for 2 coins.
  void BuyHand();
  /// One shield for 2 coins.
  void BuyShield();
  /// One spears skill for 2 coins.
  void BuySpear();
  /// The Red energy for 500 coins; refused when owned already.
  void BuyRedEnergy();
  /// The Black energy for 100 coins; refused when owned already.
  void BuyBlackEnergy();
  /// Asks an Apple store to restore earlier purchases (logs the answer); elsewhere, or before the
  /// store is ready, only logs why not.
  void RestorePurchases();
  /// Initialises the store with the three coin packs unless it is already.
  void InitializePurchasing();
  /// Kept for scene data; do nothing.
  void BuyConsumable() {}  ///< does nothing
  void BuyNonConsumable() {}  ///< does nothing
  void BuySubscription() {}  ///< does nothing

  /// Store listener: keeps the controller and the extensions.
  void OnInitialized(std::shared_ptr<gloam::StoreController> controller,
                     std::shared_ptr<gloam::StoreExtensions> extensions) override;
  /// Store listener: logs the reason.
  void OnInitializeFailed(gloam::InitializationFailureReason reason) override;
  /// Store listener: adds a bought coin pack to the balance and saves it. Coins that cannot be
  /// added (the cap) or saved leave the purchase Pending, so the store delivers it again; an
  /// unknown product is Complete and adds nothing.
  gloam::ProcessingResult ProcessPurchase(const gloam::PurchaseArgs& args) override;
  /// Store listener: keeps the reason in lastPurchaseFailure and logs it.
  void OnPurchaseFailed(const gloam::Product& product, gloam::PurchaseFailureReason reason) override;

  /// Scene data: the fields above and the bindable Buy*, RestorePurchases and InitializePurchasing;
  /// a load fails (SceneLoadError) unless energyItems holds two images and stockLabels four labels.
  static void Reflect(gloam::TypeBuilder<Purchaser>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  // One kind of stock sold for coins and won at the roulette.
  struct Stock {
    Safe::SafeInt Purchaser::*count;
    std::size_t label;
    std::string_view key;
  };
  static const Stock handStock;
  static const Stock shieldStock;
  static const Stock spearsStock;
  static const Stock saveMeStock;

  void GiveItem();
  gloam::Routine RecycleItems();
  void AddCoins(int count);
  void BuyProductID(const std::string& productId);
  bool IsInitialized();
  void RestoreBuyedItems();

  void BuyStock(const Stock& stock, std::int32_t cost);
  void BuyEnergy(int flag, std::size_t item, std::int32_t cost);
  void BuyCoins(int amount, const std::string& productId);
  void AddToStock(const Stock& stock, std::int32_t amount);
  void ShowStock(const Stock& stock);
  void ShowBalance();
  void Tint(std::size_t item);
  // Takes `cost` from the balance and stores the balance and the item
  // (`store`) as one commit, then `show`s the item: coins are never spent for
  // nothing, not even by a crash in between. If the commit fails, nothing is
  // stored, the balance is as before and the exception goes on.
  template <class Store, class Show>
  void Charge(std::int32_t cost, Store store, Show show);
};

}  // namespace other
