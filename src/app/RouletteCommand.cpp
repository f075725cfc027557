/*
 * Plays the menu's two prize games by pressing their buttons and reports what came of it. The
 * outcome is not returned by a press but observed around it: the holdings, the log length and, for
 * the roulette, the stored cooldown end are noted before, and compared after. Since the engine
 * contains exceptions thrown in a press, a failed cooldown check has to be found in the log. Both
 * games then run the menu until the motion stops, and only then read the prize and the holdings.
 */
#include "app/RouletteCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/roulettes/Roulette.h>
#include <gloamrest/roulettes/RouletteArrow.h>
#include <gloamrest/roulettes/RouletteManager.h>
#include <gloamrest/roulettes/RouletteRoulette.h>
#include <gloamrest/roulettes/StoredDateTime.h>
#include "app/Command.h"
#include "app/MenuSession.h"
#include "platform/services/SandboxAds.h"

namespace gloamrest::app {
namespace {

// Scene paths the components and labels are looked up by; scene data given with --scenes must use
// the same ones.
constexpr const char* kRouletteButton = "Canvas/RouletteButton";
constexpr const char* kRouletteLabel = "Canvas/RouletteButton/Label";
constexpr const char* kWheelButton = "Canvas/WheelButton";
constexpr const char* kWheelDisc = "Canvas/Wheel/Disc";
constexpr const char* kWheelPointer = "Canvas/Wheel/Pointer";
constexpr const char* kWheelRoll = "Canvas/Wheel/RollButton";
constexpr const char* kWheelTimeLeft = "Canvas/Wheel/TimeLeft";

constexpr float kRewardWait = 5.0f;  // seconds for the reward notice of a watched ad
constexpr float kSpinLimit = 600.0f;  // game seconds; a spin takes far less

struct Options {
  std::string ad = "watched";
};

// What the player owns that a prize can change.
struct Holdings {
  // Read fills these by position, so its four calls must keep this order.
  std::int32_t coins, hands, shields, spears;
  static Holdings Read() {
    return {SecurePrefs::GetInt(keys::Coins), SecurePrefs::GetInt(keys::Hands), SecurePrefs::GetInt(keys::Shields),
            SecurePrefs::GetInt(keys::Spears)};
  }
};

// The name points to a string literal, so nothing here owns or frees it.
struct Change {
  const char* what;
  std::int32_t before, after;
};

// Takes the state before first and the state after second, and drops what stayed the same: coins
// 100 and 150 with all else equal give one row, and a spin that pays nothing gives an empty list.
std::vector<Change> Changes(const Holdings& b, const Holdings& a) {
  std::vector<Change> all{{"coins", b.coins, a.coins},
                          {"hands", b.hands, a.hands},
                          {"shields", b.shields, a.shields},
                          {"spears", b.spears, a.spears}};
  std::erase_if(all, [](const Change& c) { return c.before == c.after; });
  return all;
}

// Throws both when the object is missing and when it lacks the component. The reference belongs to
// the scene, so it must not be used after the engine is gone.
template <class T>
T& Need(gloam::Engine& engine, const char* path, const char* typeName) {
  gloam::SceneObject* object = engine.Find(path);
  T* component = object ? object->GetComponent<T>() : nullptr;
  if (!component)
    throw CommandError(fmt::format("the menu has no {} at '{}'; check the scene data with --scenes, or run without it "
                                   "for the built-in menu",
                                   typeName, path));
  return *component;
}

// The error a press left in the log (the engine contains it), if any.
std::optional<std::string> PressError(gloam::Engine& engine, std::size_t from, std::string_view call) {
  const auto& entries = engine.log().entries();
  const std::string prefix = "exception in call " + std::string(call);
  for (std::size_t i = from; i < entries.size(); ++i) {
    const std::string& text = entries[i].text;
    if (entries[i].level != gloam::LogLevel::Error || text.rfind(prefix, 0) != 0) continue;
    const auto colon = text.find("': ");
    return colon == std::string::npos ? text : text.substr(colon + 3);
  }
  return std::nullopt;
}

// Called after CheckStoredEnd: that one returns when the stored end reads, which leaves the clock
// as the thing to report.
[[noreturn]] void ClockFailed(const std::string& why) {
  throw CommandError(fmt::format("the cooldown could not be checked: {}. Check the NTP servers (settings "
                                 "time.ntp_servers and time.ntp_port; `gloamrest time ntp` shows what they answer).",
                                 why));
}

// A press that stopped at a stored end that does not read: the way out is to
// clear that entry, not to look at the clock.
void CheckStoredEnd(std::string_view key, bool secure) {
  try {
    // Read again only to see whether it throws; the value is dropped.
    ReadStoredDateTime(key, secure);
  } catch (const StoredDateTimeError& e) {
    throw CommandError(fmt::format("the stored \"{}\" is not a date-time (\"{}\"), so the cooldown cannot be checked; "
                                   "clear it with `gloamrest prefs delete {}` (the cooldown then counts as over). "
                                   "Nothing was saved.",
                                   e.key(), e.shownText(), e.key()));
  }
}

std::string PaidText(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& c : changes) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{} {} -> {}", c.what, c.before, c.after);
  }
  return text.empty() ? "nothing" : text;
}

nlohmann::ordered_json PaidJson(const std::vector<Change>& changes) {
  // Made an object at the start, so that no changes print as {} and not as null.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Change& c : changes) j[c.what] = {{"before", c.before}, {"after", c.after}};
  return j;
}

// "watched" changes nothing and so relies on the sandbox's defaults; the other two words each
// alter one setting.
std::unique_ptr<gloam::SandboxAds> ScriptedAds(const std::string& ad) {
  auto ads = std::make_unique<gloam::SandboxAds>();
  if (ad == "closed") ads->SetWatch(gloam::SandboxAds::Watch::ClosedEarly);
  if (ad == "no-fill") ads->SetFill(false);
  return ads;
}

// Needs two presses of the same button: the first starts the cooldown and the rewarded ad, the
// second spins once the ad has finished. Without the reward it stops after the first and reports
// why.
void SpinRoulette(const AppContext& context, const Options& o) {
  gloam::EngineOptions engineOptions = context.MakeEngineOptions();
  auto scripted = ScriptedAds(o.ad);
  // Taken before the pointer is handed over. Moving the unique_ptr does not move the object, so
  // this reference holds for as long as the engine side keeps the ads.
  gloam::SandboxAds& ads = *scripted;
  engineOptions.ads = std::move(scripted);
  MenuSession menu(std::move(engineOptions));
  gloam::Engine& engine = menu.engine();
  menu.Settle();  // the rewarded ad answers its load a frame after it was asked
  RouletteManager& manager = Need<RouletteManager>(engine, kRouletteButton, "RouletteManager");

  // Keeps "no entry" apart from any stored text, which the comparison below needs.
  const auto storedEnd = [] {
    return gloam::Prefs::HasKey(keys::TimeRoulette) ? std::optional(gloam::Prefs::GetString(keys::TimeRoulette))
                                                    : std::nullopt;
  };
  const auto endBefore = storedEnd();
  // Noted before the first press, so the payment shown covers everything from there to the end of
  // the spin.
  const Holdings before = Holdings::Read();
  const std::size_t logFrom = engine.log().entries().size();
  menu.Press(kRouletteButton);
  if (const auto error = PressError(engine, logFrom, "RouletteManager.Click")) {
    CheckStoredEnd(keys::TimeRoulette, false);
    ClockFailed(*error);
  }

  const bool adShown = !ads.shows().empty();
  // A new cooldown moves the end later; a check that found the end past one cooldown from now
  // stores an earlier one (the stored end read, so it parses).
  const auto endAfter = storedEnd();
  // With no end stored before, any end stored now counts as a start and nothing is parsed.
  const bool cooldownStarted =
      endAfter != endBefore && (!endBefore || DateTime::Parse(*endBefore) < DateTime::Parse(*endAfter));
  // Does not wait at all when no cooldown started; otherwise false means that the ad did not
  // finish within kRewardWait.
  const bool armed = cooldownStarted && menu.RunUntil([&] { return manager.IsAdsFinished(); }, kRewardWait);
  // Read before the spin, so the time shown does not include the seconds the spin takes.
  const std::string timeLeft = menu.TextOf(kRouletteLabel);

  std::optional<std::string> prize;
  std::vector<Change> paid;
  if (armed) {
    menu.Press(kRouletteButton);
    ::Roulette* strip = manager.roulette;
    if (!strip || !strip->IsPlaying()) throw CommandError("the armed press did not start the roulette; check the scene data");
    // The limit turns a strip that never stops into an error instead of an endless loop.
    if (!menu.RunUntil([&] { return !strip->IsPlaying(); }, kSpinLimit))
      throw CommandError("the roulette did not stop; check the strip's maxSpeed and minTime in the scene data");
    prize = strip->GetWinnerItem();
    paid = Changes(before, Holdings::Read());
  }

  // The order of the tests matters: no cooldown comes first, then a cooldown without an ad shown.
  // "closed" is what remains, an ad that was shown but gave no reward in time.
  const char* adText = !cooldownStarted ? "not shown"
                       : !adShown       ? "no-fill"
                       : armed          ? "watched"
                                        : "closed";
  if (context.json) {
    nlohmann::ordered_json j;
    j["ad"] = adText;
    j["cooldownStarted"] = cooldownStarted;
    j["timeLeft"] = timeLeft;
    j["spun"] = armed;
    // The prize is set only after a spin, but may be an empty string, which the plain text shows
    // as "no item in the window".
    if (prize) {
      j["prize"] = *prize;
      j["paid"] = PaidJson(paid);
    }
    std::cout << j.dump() << "\n";
    return;
  }
  if (!cooldownStarted) {
    std::cout << (timeLeft.empty() ? std::string("cooldown: running\n") : fmt::format("cooldown: running, {} left\n", timeLeft));
    return;
  }
  std::cout << (adShown ? armed ? "rewarded ad: shown and watched to the end\n"
                                : "rewarded ad: shown and closed before the reward; no spin\n"
                        : "rewarded ad: none was loaded; no spin\n");
  std::cout << fmt::format("cooldown: started, {} left\n", timeLeft);
  if (prize) {
    std::cout << fmt::format("spin: {}\n", prize->empty() ? "no item in the window" : *prize);
    std::cout << fmt::format("paid by the shop: {}\n", PaidText(paid));
  }
}

// Opens the wheel, rolls it if the cooldown allows, and reports the segment under the pointer.
// Unlike the roulette it involves no ad, and its stored end is a secure entry, hence the true
// passed to CheckStoredEnd.
void SpinWheel(const AppContext& context) {
  MenuSession menu(context);
  gloam::Engine& engine = menu.engine();
  roulette::roulette& wheel = Need<roulette::roulette>(engine, kWheelDisc, "roulette::roulette");

  std::size_t logFrom = engine.log().entries().size();
  menu.Press(kWheelButton);
  if (const auto error = PressError(engine, logFrom, "roulette::WheelCooldown.Check")) {
    CheckStoredEnd(keys::RouletteSavedTime, true);
    ClockFailed(*error);
  }

  std::optional<std::string> segment;
  std::vector<Change> paid;
  // Read after the opening press, which runs the cooldown check.
  const bool available = wheel.isAvaliable;
  if (available) {
    roulette::arrow& pointer = Need<roulette::arrow>(engine, kWheelPointer, "roulette::arrow");
    const Holdings before = Holdings::Read();
    // Moved forward so that the search after the roll sees only what the roll logged.
    logFrom = engine.log().entries().size();
    menu.Press(kWheelRoll);
    if (const auto error = PressError(engine, logFrom, "roulette::WheelCooldown.Spin")) {
    CheckStoredEnd(keys::RouletteSavedTime, true);
    ClockFailed(*error);
  }
    if (!wheel.IsRoll()) throw CommandError("the roll button did not start the wheel; check the scene data");
    if (!menu.RunUntil([&] { return !wheel.IsRoll(); }, kSpinLimit)) throw CommandError("the wheel did not stop");
    // Set even when the pointer names nothing: an empty string means a spin without a segment, an
    // unset value means no spin.
    segment = pointer.NameObject().value_or(std::string());
    paid = Changes(before, Holdings::Read());
    // Must come before the label is read below.
    menu.Settle();  // the countdown of the new cooldown
  }
  const std::string timeLeft = menu.TextOf(kWheelTimeLeft);

  if (context.json) {
    nlohmann::ordered_json j;
    j["spun"] = available;
    if (segment) {
      j["segment"] = *segment;
      j["paid"] = PaidJson(paid);
    }
    j["timeLeft"] = timeLeft;
    std::cout << j.dump() << "\n";
    return;
  }
  if (!available) {
    std::cout << (timeLeft.empty() ? std::string("cooldown: running\n") : fmt::format("cooldown: running, {} left\n", timeLeft));
    return;
  }
  std::cout << fmt::format("wheel: stopped on {}\n", segment->empty() ? "no segment" : *segment);
  std::cout << fmt::format("paid: {}\n", PaidText(paid));
  std::cout << fmt::format("cooldown: started, {} left\n", timeLeft);
}

}  // namespace

void AddRouletteCommand(CLI::App& app, AppContext& context) {
  CLI::App* rouletteCmd = app.add_subcommand("roulette", "The menu's slot roulette");
  rouletteCmd->require_subcommand(1);
  // Held by the callback as well, so the option text outlives this function.
  auto ro = std::make_shared<Options>();
  CLI::App* spin = rouletteCmd->add_subcommand(
      "spin", "Press the roulette button: the rewarded ad and the cooldown, then, after the reward, the spin");
  spin->add_option("--ad", ro->ad, "How the sandbox's rewarded ad goes: watched (default), closed early, or no-fill")
      ->check(CLI::IsMember({"watched", "closed", "no-fill"}));
  spin->add_flag("--json", context.json, "Print one JSON object: ad, cooldownStarted, timeLeft, spun, prize, paid");
  spin->callback([&context, ro] { SpinRoulette(context, *ro); });

  CLI::App* wheelCmd = app.add_subcommand("wheel", "The menu's coin wheel");
  wheelCmd->require_subcommand(1);
  CLI::App* wheelSpin = wheelCmd->add_subcommand("spin", "Open the coin wheel and press its roll button");
  // Both spin commands write to the same context flag, which is read only when the chosen callback
  // runs.
  wheelSpin->add_flag("--json", context.json, "Print one JSON object: spun, segment, paid, timeLeft");
  wheelSpin->callback([&context] { SpinWheel(context); });
}

}  // namespace gloamrest::app
