#include <gloamrest/roulettes/RouletteArrow.h>

#include <charconv>

#include <gloamrest/economy/CoinCap.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Collider2D.h>

namespace roulette {

void arrow::OnEnable() {
  coins = Safe::SafeInt(SecurePrefs::GetInt(keys::Coins, 0));
  ShowBalance();
}

void arrow::OnTriggerEnter2D(gloam::Collider2D& other) { nameObject = other.gameObject().name(); }

std::optional<std::int32_t> arrow::Prize(const std::string& name) {
  if (name == "5") return 5;
  if (name == "25") return 25;
  if (name == "50") return 50;
  if (name == "100") return 100;
  // Any other segment is named after its prize: a whole decimal number.
  const char* first = name.data();
  const char* last = name.data() + name.size();
  if (first != last && *first == '+') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

void arrow::GiveCoins() {
  // The stored balance wins over the working copy.
  coins = Safe::SafeInt(SecurePrefs::GetInt(keys::Coins, 0));
  // No touch, or a name that is no number: the payout stops here, nothing stored.
  if (!nameObject) return;
  const std::optional<std::int32_t> prize = Prize(*nameObject);
  if (!prize) return;
  AddCoin(*prize);
  SecurePrefs::SetInt(keys::Coins, coins.GetValue());
}

void arrow::AddCoin(std::int32_t count) {
  const std::int32_t balance = coins.GetValue();
  // A prize past the cap is dropped whole, not clipped; a negative one would
  // be a removal.
  if (!coincap::CanAdd(coincap::kMaxValue, balance, count)) return;
  coins = Safe::SafeInt(balance + count);
  ShowBalance();
}

void arrow::ShowBalance() {
  if (text) text->text = coins.ToString();
}

void arrow::Reflect(gloam::TypeBuilder<arrow>& t) {
  t.Field("text", &arrow::text)
      .Method("GiveCoins", &arrow::GiveCoins)
      .Check([](const arrow& a) -> std::string {
        return a.text ? "" : "text: needs the text label that shows the coin balance";
      });
}

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::arrow, "roulette::arrow");
