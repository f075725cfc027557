/*
 * Words the window's answer to a pressed button, from what the press left behind. Before must run
 * ahead of the click: it records the button's path, the stock shown and the length of the log.
 * After runs once the click has been handled and reads the shop's last refusal, the backup
 * outcomes, the labels or the error log, depending on the path. It returns nothing for a button it
 * does not know or a press that needs no words.
 */
#include "PressAnswers.h"

#include <string_view>

#include <gloamrest/economy/Purchaser.h>
#include <gloamrest/economy/iCloud.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/RouletteRoulette.h>

namespace gloamrest::desktop {
namespace {

using Refusal = other::Purchaser::Refusal;

struct Stock {
  std::string_view button;
  std::string_view one;   // "a hand"
  std::string_view many;  // "hands"
  std::string_view label;
};
// The paths must match the scene's object names exactly, since After looks a press up by its full
// path.
constexpr Stock kStocks[] = {
    {"Canvas/Shop/BuyHand", "a hand", "hands", "Canvas/Shop/HandStock"},
    {"Canvas/Shop/BuyShield", "a shield", "shields", "Canvas/Shop/ShieldStock"},
    {"Canvas/Shop/BuySpears", "spears", "spears", "Canvas/Shop/SpearsStock"},
    {"Canvas/Shop/BuySaveMe", "a save-me", "save-me", "Canvas/Shop/SaveMeStock"},
};
struct Energy {
  std::string_view button;
  std::string_view name;
};
constexpr Energy kEnergies[] = {{"Canvas/Shop/BuyRed", "Red"}, {"Canvas/Shop/BuyBlack", "Black"}};
constexpr std::string_view kPacks[] = {"Canvas/Shop/Buy100", "Canvas/Shop/Buy250", "Canvas/Shop/Buy500"};
constexpr std::string_view kBalance = "Canvas/Shop/Balance";

// A missing object or one without a text component gives an empty string, so messages are still
// built when a label is absent.
std::string TextOf(gloam::Engine& engine, std::string_view path) {
  const gloam::SceneObject* o = engine.Find(std::string(path));
  const auto* text = o ? o->GetComponent<gloam::ui::Text>() : nullptr;
  return text ? text->text : std::string();
}

// "now: 3" -> "3".
std::string Count(std::string text) {
  // A label without this prefix is passed on whole.
  constexpr std::string_view prefix = "now: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// The balance is added only where it explains the refusal, which is when coins are short.
std::string Why(Refusal refusal, const std::string& balance) {
  std::string why(other::Purchaser::Describe(refusal));
  if (refusal == Refusal::NotEnoughCoins) why += " (the balance is " + balance + ")";
  return why;
}

// The error a press left in the log: the text after the call's name.
std::optional<std::string> PressError(gloam::Engine& engine, std::size_t from, std::string_view call) {
  const auto& entries = engine.log().entries();
  const std::string prefix = "exception in call " + std::string(call);
  for (std::size_t i = from < entries.size() ? from : 0; i < entries.size(); ++i) {
    const std::string& text = entries[i].text;
    // rfind from position 0 tests only the start of the entry, so an error that merely mentions
    // the call further in does not count.
    if (entries[i].level != gloam::LogLevel::Error || text.rfind(prefix, 0) != 0) continue;
    const auto colon = text.find("': ");
    // Skips the three characters of the separator: an entry that ends in `': timed out` gives
    // `timed out`. An entry without the separator is returned whole.
    return colon == std::string::npos ? text : text.substr(colon + 3);
  }
  return std::nullopt;
}

// Shared by the roulette button, the wheel button and the wheel's roll, so that all three give the
// same advice.
std::string ClockFailed(const std::string& why) {
  return "the cooldown could not be checked: " + why + ". Check the network, or the NTP servers (settings time.ntp_servers).";
}

}  // namespace

void PressAnswers::Before(gloam::Engine& engine, const gloam::SceneObject* clicked) {
  // Cleared before the null check, so that a click on nothing leaves After with no path and
  // therefore no answer.
  path_.clear();
  wheelFailed_ = false;
  if (!clicked) return;
  // Walks up to the root and puts each name in front: BuyHand, then Shop/BuyHand, then
  // Canvas/Shop/BuyHand.
  for (const gloam::SceneObject* o = clicked; o; o = o->parent()) path_ = o->name() + (path_.empty() ? "" : "/" + path_);
  stock_.clear();
  // Read ahead of the click because a refusal tells the player this count. A successful purchase
  // reads the label again in After.
  for (const Stock& s : kStocks)
    if (s.button == path_) stock_ = Count(TextOf(engine, s.label));
  // Entries from this index on were logged after the press began.
  logFrom_ = engine.log().entries().size();
}

std::optional<std::string> PressAnswers::After(gloam::Engine& engine) {
  if (path_.empty()) return std::nullopt;
  // Taken out and cleared, so one Before gives at most one answer.
  const std::string path = std::move(path_);
  path_.clear();
  const gloam::SceneObject* shopObject = engine.Find("Canvas/Shop");
  const auto* shop = shopObject ? shopObject->GetComponent<other::Purchaser>() : nullptr;
  // Read after the click, so a message about a purchase shows what is left once it is paid.
  const std::string balance = TextOf(engine, kBalance);

  for (const Stock& s : kStocks) {
    // Without a shop component there is no outcome to report, so the press ends without an answer.
    if (s.button != path || !shop) continue;
    if (shop->lastRefusal != Refusal::None) {
      std::string what = Why(shop->lastRefusal, balance);
      // The cap is written out here as text and has to be kept equal to the limit the shop
      // applies.
      if (shop->lastRefusal == Refusal::AtTheCap) what += " of 1,000,000,000 " + std::string(s.many);
      return std::string(s.one) + " was not bought: " + what + "; you have " + stock_ + " " + std::string(s.many);
    }
    return "Bought " + std::string(s.one) + ": " + std::string(s.many) + " " + Count(TextOf(engine, s.label)) +
           ", coins " + balance + ".";
  }
  for (const Energy& e : kEnergies) {
    if (e.button != path || !shop) continue;
    // Handled ahead of the general refusal because an owned energy needs different advice: choose
    // it, not buy it.
    if (shop->lastRefusal == Refusal::OwnedAlready)
      return std::string(e.name) + " was not bought: " + Why(shop->lastRefusal, balance) + "; pick it in the energy panel";
    if (shop->lastRefusal != Refusal::None)
      return std::string(e.name) + " was not bought: " + Why(shop->lastRefusal, balance);
    return "Bought " + std::string(e.name) + ": coins " + balance + "; pick it in the energy panel.";
  }
  // Only refusals are told here; a pack that was not refused falls through to the end without an
  // answer. The amount is the last three characters of the path, so Canvas/Shop/Buy250 gives 250,
  // and a pack with a longer number would need another way.
  for (std::string_view pack : kPacks)
    if (pack == path && shop && shop->lastRefusal != Refusal::None)
      return std::string(pack.substr(pack.size() - 3)) + " coins were not bought: " + Why(shop->lastRefusal, balance);

  if (path == "Canvas/Shop/Restore") {
    const auto& entries = engine.log().entries();
    // The log is the source for this button, and the first entry that matches decides the answer.
    // The searched phrases must stay equal to the logged ones.
    for (std::size_t i = logFrom_ < entries.size() ? logFrom_ : 0; i < entries.size(); ++i) {
      const std::string& t = entries[i].text;
      if (t.find("RestorePurchases FAIL. Not initialized") != std::string::npos)
        return "restore purchases: the store is not ready yet; try again in a moment";
      // 42 is the length of the searched phrase, so what follows it is the store's name; change
      // both together.
      if (const auto at = t.find("Not supported on this platform. Current = "); at != std::string::npos)
        return "restore purchases: only the Apple stores restore purchases (this store: " + t.substr(at + 42) + ")";
      if (t.find("RestorePurchases started") != std::string::npos)
        return "restore purchases: asked the store; restored coins arrive with its answer";
    }
    return std::nullopt;
  }
  if (path == "Canvas/Backup/Save") {
    if (other::iCloud::lastSave.saved) return "Backed up. Coins are not part of the backup.";
    return "the backup was not stored: " + other::iCloud::lastSave.error;
  }
  if (path == "Canvas/Backup/Restore") {
    // The outcome is static state of the class, so it has to be read before another restore
    // replaces it.
    const other::iCloud::RestoreOutcome& outcome = other::iCloud::lastRestore;
    if (outcome.refusal == other::iCloud::RestoreRefusal::None) return "Restored the backup.";
    std::string why(other::iCloud::Describe(outcome.refusal));
    if (!outcome.detail.empty()) why += " (" + outcome.detail + ")";
    // Each refusal ends with a step the player can take; those not named here share the advice to
    // make a new backup.
    const char* todo = outcome.refusal == other::iCloud::RestoreRefusal::NothingBackedUp ? "back up first"
                       : outcome.refusal == other::iCloud::RestoreRefusal::StoreFailed
                           ? "check that the profile's files are yours"
                           : "make a new one with \"back up\"";
    return "nothing was restored: " + why + "; nothing was written. To restore, " + todo;
  }
  if (path == "Canvas/RouletteButton") {
    if (const auto error = PressError(engine, logFrom_, "RouletteManager.Click")) return ClockFailed(*error);
    return std::nullopt;
  }
  if (path == "Canvas/WheelButton") {
    if (const auto error = PressError(engine, logFrom_, "roulette::WheelCooldown.Check")) {
      // Before resets this flag, so it describes the latest press alone.
      wheelFailed_ = true;
      return "the coin wheel needs network time: " + ClockFailed(*error);
    }
    return std::nullopt;
  }
  if (path == "Canvas/Wheel/RollButton") {
    if (const auto error = PressError(engine, logFrom_, "roulette::WheelCooldown.Spin")) return ClockFailed(*error);
    const std::string left = TextOf(engine, "Canvas/Wheel/TimeLeft");
    const gloam::SceneObject* disc = engine.Find("Canvas/Wheel/Disc");
    const auto* wheel = disc ? disc->GetComponent<roulette::roulette>() : nullptr;
    // The waiting time is told only while the disc stands still and the label holds a time. A
    // wheel that is turning has accepted the press and answers by its motion.
    if (wheel && !wheel->IsRoll() && !left.empty()) return "the wheel turns again in " + left;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace gloamrest::desktop
