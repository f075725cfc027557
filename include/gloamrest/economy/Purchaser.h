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

// The shop of the menu: stock and energies for coins, coins for real money
// through the in-app store, and the prizes of the slot-strip roulette.
class Purchaser : public gloam::Component, public gloam::StoreListener {
public:
  // Set once the store has initialised; shared by every shop of the run (of this thread's engine). Weak,
  // so that they lapse with the store service instead of dangling.
  static inline thread_local std::weak_ptr<gloam::StoreController> m_StoreController;
  static inline thread_local std::weak_ptr<gloam::StoreExtensions> m_StoreExtensionProvider;

  static inline const std::string coins100Id = "100_coins";
  static inline const std::string coins250Id = "250_coins";
  static inline const std::string coins500Id = "500_coins";
  static inline const std::string coins100GooglePlayConsumable = "100_coins";
  static inline const std::string coins100AppleConsumable = "100_coins";
  static inline const std::string coins100WinRTConsumable = "100_coins";
  static inline const std::string coins100WindowsPhone8Consumable = "100_coins";
  static inline const std::string coins250GooglePlayConsumable = "250_coins";
  static inline const std::string coins250AppleConsumable = "250_coins";
  static inline const std::string coins250WinRTConsumable = "250_coins";
  static inline const std::string coins250WindowsPhone8Consumable = "250_coins";
  static inline const std::string coins500GooglePlayConsumable = "500_coins";
  static inline const std::string coins500AppleConsumable = "500_coins";
  static inline const std::string coins500WinRTConsumable = "500_coins";
  static inline const std::string coins500WindowsPhone8Consumable = "500_coins";

  gloam::ui::Text* textCurrency = nullptr;

private:
  GUIScripts::Currency* currency = nullptr;

public:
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
  // 0 the Red energy item, 1 the Black one.
  std::vector<gloam::ui::Image*> energyItems;
  // 0 hand, 1 shield, 2 spears, 3 save-me.
  std::vector<gloam::ui::Text*> stockLabels;

private:
  Safe::SafeInt countSaveMe;
  Safe::SafeInt countHands;
  Safe::SafeInt countShields;
  Safe::SafeInt countSpears;
  std::string energy;

public:
  // Given to an energy item once it is owned.
  gloam::Color color;

  // Why the last Buy* call did nothing. The game stays silent about it; tools
  // (the command line) tell the player.
  enum class Refusal {
    None,
    NotEnoughCoins,
    OwnedAlready,
    AtTheCap,
    StoreNotInitialized,
    ProductNotAvailable,
    StoreFailed,
  };
  Refusal lastRefusal = Refusal::None;
  // Why the store refused the last purchase it was asked for (answered in a
  // later frame); empty while none was refused.
  std::optional<gloam::PurchaseFailureReason> lastPurchaseFailure;
  // "not enough coins", "owned already", "at the cap", ...; empty for None.
  static std::string_view Describe(Refusal refusal);

  // Button targets.
  void Buy100coins();
  void Buy250Coins();
  void Buy500Coins();
  void BuySaveMe();
  void BuyHand();
  void BuyShield();
  void BuySpear();
  void BuyRedEnergy();
  void BuyBlackEnergy();
  void RestorePurchases();
  void InitializePurchasing();
  void BuyConsumable() {}
  void BuyNonConsumable() {}
  void BuySubscription() {}

  // Store listener.
  void OnInitialized(std::shared_ptr<gloam::StoreController> controller,
                     std::shared_ptr<gloam::StoreExtensions> extensions) override;
  void OnInitializeFailed(gloam::InitializationFailureReason reason) override;
  gloam::ProcessingResult ProcessPurchase(const gloam::PurchaseArgs& args) override;
  void OnPurchaseFailed(const gloam::Product& product, gloam::PurchaseFailureReason reason) override;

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
