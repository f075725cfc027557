/*
 * Sells the menu shop's goods from the command line by pressing the shop's own buttons and reading
 * its labels. Each action starts a MenuSession and gets the live Purchaser through ShopOf.
 * Purchases note a label before the press, then look at the shop's refusal, and finally compare
 * the label to prove that something was sold. Goods priced in coins are settled right after the
 * press, whereas coin packs go through a store that answers in a later frame, so BuyCoins runs the
 * menu until an answer or a timeout.
 */
#include "app/ShopCommand.h"

#include <iostream>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include <gloamrest/economy/Purchaser.h>
#include "app/Command.h"
#include "app/CommandOutput.h"
#include "app/EnergyCommand.h"
#include "app/MenuSession.h"

namespace gloamrest::app {
namespace {

using other::Purchaser;
using Refusal = other::Purchaser::Refusal;

constexpr std::string_view kShop = "Canvas/Shop";
constexpr std::string_view kBalance = "Canvas/Shop/Balance";
// The sandbox store answers in the next frame; a real one may take a while.
constexpr float kStoreWait = 30;

// Besides the button and the label of its count, a stock carries both wordings, because neither
// follows from the other: "a hand" and "hands", but "spears" and "spears".
struct Stock {
  std::string_view choice;  // as typed
  std::string_view one;     // "a hand"
  std::string_view many;    // "hands"
  std::string_view button;
  std::string_view label;
};
// The choices must agree with the IsMember list in AddShopCommand. Show prints the stocks in this
// order.
constexpr Stock kStocks[] = {
    {"hand", "a hand", "hands", "Canvas/Shop/BuyHand", "Canvas/Shop/HandStock"},
    {"shield", "a shield", "shields", "Canvas/Shop/BuyShield", "Canvas/Shop/ShieldStock"},
    {"spears", "spears", "spears", "Canvas/Shop/BuySpears", "Canvas/Shop/SpearsStock"},
    {"saveme", "a save-me", "save-me", "Canvas/Shop/BuySaveMe", "Canvas/Shop/SaveMeStock"},
};

struct EnergyItem {
  std::string_view choice;
  std::string_view name;
  std::string_view button;
};
constexpr EnergyItem kEnergies[] = {{"red", "Red", "Canvas/Shop/BuyRed"}, {"black", "Black", "Canvas/Shop/BuyBlack"}};

struct CoinPack {
  std::string_view choice;
  std::string_view button;
};
constexpr CoinPack kPacks[] = {
    {"100", "Canvas/Shop/Buy100"}, {"250", "Canvas/Shop/Buy250"}, {"500", "Canvas/Shop/Buy500"}};

// Throws when the shop object is missing, has no Purchaser or is inactive. The reference points
// into the menu's scene, so it must not be used after `menu` is gone.
Purchaser& ShopOf(MenuSession& menu) {
  gloam::SceneObject* object = menu.engine().Find(kShop);
  Purchaser* shop = object ? object->GetComponent<Purchaser>() : nullptr;
  if (!shop || !object->activeInHierarchy())
    throw CommandError("the menu has no live shop at 'Canvas/Shop'; check the scene data");
  return *shop;
}

// "now: 3" -> "3".
std::string Count(const MenuSession& menu, std::string_view label) {
  std::string text = menu.TextOf(label);
  constexpr std::string_view prefix = "now: ";
  // A label without the prefix is returned whole, so a differently worded scene shows its text
  // instead of failing.
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// Adds the current balance only when coins were short, where the number explains the refusal.
std::string Why(const MenuSession& menu, Refusal refusal) {
  std::string why(Purchaser::Describe(refusal));
  if (refusal == Refusal::NotEnoughCoins) why += " (the balance is " + menu.TextOf(kBalance) + ")";
  return why;
}

// "save-me" -> "saveme": keys a script can name.
std::string JsonKey(const Stock& stock) {
  std::string key(stock.many);
  // Removes every hyphen, not just the first.
  std::erase(key, '-');
  return key;
}

void Show(const AppContext& context) {
  MenuSession menu(context);
  // Called only for its check: without a live shop this throws before any label is read.
  ShopOf(menu);
  // Printed in one piece: the engine's log lines go to stderr meanwhile.
  std::string out = "coins: " + menu.TextOf(kBalance) + "\n";
  nlohmann::ordered_json json;
  json["coins"] = NumberOrText(menu.TextOf(kBalance));
  for (const Stock& stock : kStocks) {
    out += fmt::format("{}: {}\n", stock.many, Count(menu, stock.label));
    json[JsonKey(stock)] = NumberOrText(Count(menu, stock.label));
  }
  const EnergyPanelView energies = ReadEnergyPanel(menu);
  std::string owned;
  json["energiesOwned"] = nlohmann::ordered_json::array();
  // The same index reads `owned` and `kEnergyNames`, so the two must keep the same order and
  // length.
  for (std::size_t i = 0; i < kEnergyNames.size(); ++i)
    if (energies.owned[i]) {
      owned += (owned.empty() ? "" : ", ") + std::string(kEnergyNames[i]);
      json["energiesOwned"].push_back(kEnergyNames[i]);
    }
  json["energySelected"] = energies.selected;
  out += fmt::format("energies owned: {}\nenergy selected: {}\n", owned.empty() ? "none" : owned, energies.selected);
  PrintResult(context, json, out);
}

void BuyStock(const AppContext& context, MenuSession& menu, Purchaser& shop, const Stock& stock) {
  // Read before the press because it serves twice: a refusal tells the player what they still
  // have, and an unchanged count afterwards means that nothing was sold.
  const std::string before = Count(menu, stock.label);
  menu.Press(stock.button);
  if (shop.lastRefusal != Refusal::None) {
    std::string what = Why(menu, shop.lastRefusal);
    // The cap's description is completed with the number and the stock's plural, giving for
    // example "of 1,000,000,000 hands".
    if (shop.lastRefusal == Refusal::AtTheCap) what += " of 1,000,000,000 " + std::string(stock.many);
    throw CommandError(fmt::format("{} was not bought: {}; you have {} {}", stock.one, what, before, stock.many));
  }
  if (Count(menu, stock.label) == before) throw CommandError(fmt::format("the shop did not sell {}", stock.one));
  PrintResult(context,
              {{"bought", stock.choice},
               {JsonKey(stock), NumberOrText(Count(menu, stock.label))},
               {"coins", NumberOrText(menu.TextOf(kBalance))}},
              fmt::format("Bought {}: {} {}, coins {}.\n", stock.one, stock.many, Count(menu, stock.label),
                          menu.TextOf(kBalance)));
}

void BuyEnergy(const AppContext& context, MenuSession& menu, Purchaser& shop, const EnergyItem& energy) {
  // An energy has no count label to compare, so a changed balance is the proof of the sale.
  const std::string before = menu.TextOf(kBalance);
  menu.Press(energy.button);
  // Handled apart from the other refusals because there is something useful to suggest: the energy
  // can be selected straight away.
  if (shop.lastRefusal == Refusal::OwnedAlready)
    throw CommandError(fmt::format("{} was not bought: {}; pick it with `gloamrest energy select {}`", energy.name,
                                   Why(menu, shop.lastRefusal), energy.choice));
  if (shop.lastRefusal != Refusal::None)
    throw CommandError(fmt::format("{} was not bought: {}", energy.name, Why(menu, shop.lastRefusal)));
  if (menu.TextOf(kBalance) == before) throw CommandError(fmt::format("the shop did not sell {}", energy.name));
  PrintResult(context, {{"bought", energy.choice}, {"coins", NumberOrText(menu.TextOf(kBalance))}},
              fmt::format("Bought {}: coins {}; pick it with `gloamrest energy select {}`.\n", energy.name,
                          menu.TextOf(kBalance), energy.choice));
}

// Searches the stocks first and the energies second. The command line admits only listed names, so
// the error at the end is reached only if that list and these tables stop agreeing.
void Buy(const AppContext& context, const std::string& choice) {
  MenuSession menu(context);
  Purchaser& shop = ShopOf(menu);
  for (const Stock& stock : kStocks)
    if (stock.choice == choice) return BuyStock(context, menu, shop, stock);
  for (const EnergyItem& energy : kEnergies)
    if (energy.choice == choice) return BuyEnergy(context, menu, shop, energy);
  throw CommandError("choose one of saveme, hand, shield, spears, red, black");
}

void BuyCoins(const AppContext& context, const std::string& choice) {
  const CoinPack* pack = nullptr;
  for (const CoinPack& p : kPacks)
    if (p.choice == choice) pack = &p;
  // Settled before the menu session is started, so a wrong amount costs no engine start.
  if (!pack) throw CommandError("choose one of 100, 250, 500");

  MenuSession menu(context);
  Purchaser& shop = ShopOf(menu);
  // The shop asked the store to initialise when it started; the answer comes in a later frame.
  menu.RunUntil([] { return !Purchaser::m_StoreController.expired(); }, kStoreWait);
  // Taken after the wait for the store and before the press, so that a later difference can be put
  // down to this purchase.
  const std::string before = menu.TextOf(kBalance);
  menu.Press(pack->button);
  if (shop.lastRefusal == Refusal::AtTheCap)
    throw CommandError(fmt::format("{} coins were not bought: the balance of {} would pass the cap of "
                                   "1,000,000,000 coins",
                                   choice, before));
  if (shop.lastRefusal != Refusal::None)
    throw CommandError(fmt::format("{} coins were not bought: {}; run with -v to see the store's log lines", choice,
                                   Purchaser::Describe(shop.lastRefusal)));
  // Stops on either a reported failure or a changed balance. `answered` is therefore true for a
  // failed purchase as well, which is why the failure is tested before it.
  const bool answered = menu.RunUntil(
      [&] { return shop.lastPurchaseFailure.has_value() || menu.TextOf(kBalance) != before; }, kStoreWait);
  if (shop.lastPurchaseFailure)
    throw CommandError(fmt::format("{} coins were not bought: the store refused the purchase ({})", choice,
                                   gloam::ToString(*shop.lastPurchaseFailure)));
  if (!answered)
    throw CommandError(fmt::format("{} coins were not paid: the store did not complete the purchase in {} s; "
                                   "it stays open with the store",
                                   choice, kStoreWait));
  PrintResult(context, {{"bought", NumberOrText(choice)}, {"coins", NumberOrText(menu.TextOf(kBalance))}},
              fmt::format("Bought {} coins: coins {}.\n", choice, menu.TextOf(kBalance)));
}

}  // namespace

void AddShopCommand(CLI::App& app, AppContext& context) {
  CLI::App* shop = app.add_subcommand("shop", "The menu's shop: stock and energies for coins, coins from the store");
  shop->require_subcommand(1);
  shop->add_subcommand("show", "Show the balance, the stocks and the energies")->callback([&context] { Show(context); });

  // Shared with the callback because CLI11 fills the string during the parse, after this function
  // has returned; `pack` below works the same way.
  auto item = std::make_shared<std::string>();
  CLI::App* buy = shop->add_subcommand("buy", "Buy one stock item or an energy for coins");
  buy->add_option("ITEM", *item, "saveme, hand, shield, spears, red or black")
      ->required()
      ->check(CLI::IsMember({"saveme", "hand", "shield", "spears", "red", "black"}));
  buy->callback([&context, item] { Buy(context, *item); });

  auto pack = std::make_shared<std::string>();
  CLI::App* coins = shop->add_subcommand("buy-coins", "Buy a pack of coins through the in-app store");
  coins->add_option("AMOUNT", *pack, "100, 250 or 500")->required()->check(CLI::IsMember({"100", "250", "500"}));
  coins->callback([&context, pack] { BuyCoins(context, *pack); });
}

}  // namespace gloamrest::app
