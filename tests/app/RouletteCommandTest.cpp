// `gloamrest roulette spin` and `gloamrest wheel spin`, run as processes on a
// scratch profile whose settings point the clocks at peers on 127.0.0.1.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/LocalPeers.h"
#include "platform/services/TempDir.h"

namespace {

using gloam::testing::ClosedPort;
using gloam::testing::NtpReply;
using gloam::testing::UdpPeer;
using ::testing::HasSubstr;
using ::testing::Not;

// NTP counts seconds from 1900. Less the 2208988800 seconds from 1900 to 1970, this is Unix time
// 1704067200, which is 2024-01-01 00:00:00 UTC. The stored ends expected below follow from it:
// 02:00:00 for the roulette's two hours, 01:00:00 for the wheel's one.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;

// The shop's part of the menu as far as the roulette needs it: the panel with
// its Purchaser and a slot strip that only ever holds Image50.
constexpr const char* kShopPart = R"({
  "templates": [{"name": "Image50", "components": [{"type": "Item"},
                 {"type": "BoxCollider2D", "fields": {"size": [100, 100]}}]}],
  "objects": [
    {"parent": "Canvas", "name": "Shop", "components": [{"type": "other::Purchaser", "fields": {
      "roulette": "Canvas/Roulette/Strip", "textCurrency": "Canvas/Shop/Coins",
      "energyItems": ["Canvas/Shop/Red", "Canvas/Shop/Black"],
      "stockLabels": ["Canvas/Shop/Hands", "Canvas/Shop/Shields", "Canvas/Shop/Spears", "Canvas/Shop/SaveMe"]}}],
     "children": [
      {"name": "Coins", "components": [{"type": "UI::Text"}]},
      {"name": "Red", "components": [{"type": "UI::Image"}]},
      {"name": "Black", "components": [{"type": "UI::Image"}]},
      {"name": "Hands", "components": [{"type": "UI::Text"}]},
      {"name": "Shields", "components": [{"type": "UI::Text"}]},
      {"name": "Spears", "components": [{"type": "UI::Text"}]},
      {"name": "SaveMe", "components": [{"type": "UI::Text"}]}]},
    {"parent": "Canvas", "name": "Roulette", "position": [0, -3000, 0], "children": [
      {"name": "Strip", "components": [
        {"type": "Roulette", "fields": {"maxSpeed": 6, "minTime": 2, "pointOfStart": "Canvas/Roulette/Start",
                                         "items": [{"template": "Image50"}]}},
        {"type": "BoxCollider2D", "fields": {"size": [10, 100]}}]},
      {"name": "Start", "position": [300, 0, 0], "components": [
        {"type": "StartPoint"}, {"type": "BoxCollider2D", "fields": {"offset": [-49, 0], "size": [2, 100]}}]},
      {"name": "End", "position": [-400, 0, 0], "components": [
        {"type": "EndPoint"}, {"type": "BoxCollider2D", "fields": {"size": [10, 100]}}]}]}]})";

// The JSON line of an output that also holds the log lines of stderr.
nlohmann::json JsonOf(const std::string& output) {
  // `at` stands at the start of a line on each pass, so a brace inside a log line is not taken for
  // the object. In "[log] x\n{...}" it moves from 0 past the newline at 7 to the brace at 8.
  std::size_t at = 0;
  while (at < output.size() && output[at] != '{') {
    at = output.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  // Covers an output that has no newline left and one that ends right after its last newline.
  // GoogleTest reports the exception as a failure and the message shows the whole output.
  if (at == std::string::npos || at >= output.size()) throw std::runtime_error("no JSON line in: " + output);
  // Takes this one line only. If no newline follows, the count is huge and `substr` cuts it off at
  // the end of the text.
  return nlohmann::json::parse(output.substr(at, output.find('\n', at) - at));
}

// Runs the commands on copied scenes and a scratch profile, with a local peer as the clock. Each
// command is a new process, so cooldowns and coins pass from one to the next only through the
// profile, and a test that needs a fresh cooldown needs another profile or has to delete the key.
class RouletteCommand : public gloamrest::testing::Cli {
protected:
  RouletteCommand() {
    namespace fs = std::filesystem;
    // A copy, because the next lines replace the shop and edit the menu; the source tree must stay
    // as it is.
    fs::copy(fs::path(GLOAMREST_SOURCE_DIR) / "scenes", scenes.path(), fs::copy_options::recursive);
    gloam::testing::WriteFile(scenes / "menu/shop.json", kShopPart);
    nlohmann::json menu = nlohmann::json::parse(gloam::testing::ReadFile(scenes / "menu.json"));
    auto& include = menu["include"];
    // A part is added only if the menu does not list it yet, so that none is included twice.
    for (const char* part : {"menu/shop.json", "menu/roulette.json"})
      if (std::find(include.begin(), include.end(), part) == include.end()) include.push_back(part);
    gloam::testing::WriteFile(scenes / "menu.json", menu.dump(1));
    // The members are built before the constructor's body runs, so the peer already has its port
    // here.
    PointClocksAt(ntp.port());
  }

  // The HTTP clock always gets a closed port, so it can never stand in for NTP: whether a command
  // learns the time depends on `ntpPort` alone. A second call overwrites the file, and commands
  // run after it go by the new port.
  void PointClocksAt(int ntpPort) {
    gloam::testing::WriteFile(profile / "settings.toml",
                              fmt::format("[time]\nntp_servers = [\"127.0.0.1\"]\nntp_port = {}\n"
                                          "http_host = \"127.0.0.1\"\nhttp_port = {}\n",
                                          ntpPort, ClosedPort()));
  }

  gloamrest::testing::Outcome Run(const std::string& args) {
    return Gloamrest("--scenes '" + scenes.path().string() + "' " + args);
  }

  // Gives the same moment to every request. Time therefore stands still between commands, however
  // long the test takes, and the expected dates are exact.
  UdpPeer ntp{[](const std::string&) { return NtpReply(kSeconds2024, 0); }};
  gloam::testing::TempDir scenes;
};

// The strip holds nothing but Image50, so the prize and the step from 0 to 50 coins are certain
// although this is a spin.
TEST_F(RouletteCommand, TheFirstSpinShowsTheAdStartsTheCooldownAndSpinsAfterTheReward) {
  const auto run = Run("roulette spin");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("rewarded ad: shown and watched to the end\n"));
  EXPECT_THAT(run.output, HasSubstr("cooldown: started, 1:59:59 left\n"));
  EXPECT_THAT(run.output, HasSubstr("spin: Image50\n"));
  EXPECT_THAT(run.output, HasSubstr("paid by the shop: coins 0 -> 50\n"));

  // The end is stored, not the start: the peer's midnight plus two hours.
  const auto stored = Gloamrest("prefs get timeRoulette");
  EXPECT_THAT(stored.output, HasSubstr("2024-01-01 02:00:00"));
  const auto coins = Gloamrest("prefs get coins");
  EXPECT_THAT(coins.output, HasSubstr("50"));
}

// The second command gets the same moment from the peer as the first, hence the same 1:59:59 left.
TEST_F(RouletteCommand, WhileTheCooldownRunsItPrintsTheTimeLeftAndSpinsNothing) {
  ASSERT_EQ(Run("roulette spin").exitCode, 0);
  const auto again = Run("roulette spin");
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_THAT(again.output, HasSubstr("cooldown: running, 1:59:59 left\n"));
  EXPECT_THAT(again.output, Not(HasSubstr("spin:")));
  EXPECT_THAT(again.output, Not(HasSubstr("rewarded ad:")));
}

// Era 0 ends 2^32 - 1 seconds after 1900, at 2036-02-07 06:28:15. Two hours more give the
// roulette's stored value and one hour more the wheel's.
TEST_F(RouletteCommand, AStoredEndYearsAheadRunsOneCooldownAndIsMendedNotRestarted) {
  // The end a server's one answer at the end of NTP era 0 left behind.
  for (const char* args : {"prefs set timeRoulette \"2036-02-07 08:28:15\"",
                           "prefs set RouletteSavedTime \"2036-02-07 07:28:15\""})
    ASSERT_EQ(Gloamrest(args).exitCode, 0) << args;
  const auto slot = Run("roulette spin --json");
  ASSERT_EQ(slot.exitCode, 0) << slot.output;
  const auto j = JsonOf(slot.output);
  EXPECT_EQ(j["cooldownStarted"], false) << "a mended end is no new cooldown";
  EXPECT_EQ(j["ad"], "not shown");
  // Taking only the clock part of the distance from 2024-01-01 00:00:00 to the stored end would
  // print 8:28:15.
  EXPECT_EQ(j["timeLeft"], "1:59:59") << "not the hours of the day of twelve years";
  // The stored end itself is replaced by one cooldown from now, so the next command does not meet
  // the far date again.
  EXPECT_THAT(Gloamrest("prefs get timeRoulette").output, HasSubstr("2024-01-01 02:00:00"));

  // The wheel has its own key and its own length of one hour; mending the roulette's end has not
  // touched it.
  const auto wheel = Run("wheel spin");
  ASSERT_EQ(wheel.exitCode, 0) << wheel.output;
  EXPECT_THAT(wheel.output, HasSubstr("0:59:59"));
  EXPECT_THAT(Gloamrest("prefs get RouletteSavedTime").output, HasSubstr("2024-01-01 01:00:00"));
}

// The cooldown starts whether or not the ad led to a reward; only the spin depends on the reward.
TEST_F(RouletteCommand, AnAdClosedEarlyOrNotLoadedStartsTheCooldownWithoutASpin) {
  const auto closed = Run("roulette spin --ad closed");
  ASSERT_EQ(closed.exitCode, 0) << closed.output;
  EXPECT_THAT(closed.output, HasSubstr("closed before the reward; no spin"));
  EXPECT_THAT(closed.output, HasSubstr("cooldown: started"));
  EXPECT_THAT(closed.output, Not(HasSubstr("spin: ")));

  gloam::testing::TempDir other;  // a profile of its own: no cooldown yet
  // The same settings, so that the second profile asks the same peer for the time.
  gloam::testing::WriteFile(other / "settings.toml", gloam::testing::ReadFile(profile / "settings.toml"));
  const auto none = GloamrestIn(other, "--scenes '" + scenes.path().string() + "' roulette spin --ad no-fill --json");
  ASSERT_EQ(none.exitCode, 0) << none.output;
  const auto j = JsonOf(none.output);
  EXPECT_EQ(j["ad"], "no-fill");
  EXPECT_EQ(j["cooldownStarted"], true);
  EXPECT_EQ(j["spun"], false);
  // Without a spin the key is left out altogether, so a reader of the JSON must test for it first.
  EXPECT_FALSE(j.contains("prize"));
}

TEST_F(RouletteCommand, JsonTellsTheWholeSpin) {
  const auto run = Run("roulette spin --json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto j = JsonOf(run.output);
  EXPECT_EQ(j["ad"], "watched");
  EXPECT_EQ(j["cooldownStarted"], true);
  EXPECT_EQ(j["timeLeft"], "1:59:59");
  EXPECT_EQ(j["spun"], true);
  EXPECT_EQ(j["prize"], "Image50");
  EXPECT_EQ(j["paid"]["coins"]["before"], 0);
  EXPECT_EQ(j["paid"]["coins"]["after"], 50);
}

// Neither clock answers. The message has to name the setting to look at, and no end may be stored,
// as a cooldown without a known time would have nothing to count from.
TEST_F(RouletteCommand, AFailedNtpFetchSaysWhatToCheckAndStartsNoCooldown) {
  PointClocksAt(ClosedPort());
  for (const char* command : {"roulette spin", "wheel spin"}) {
    const auto run = Run(command);
    EXPECT_EQ(run.exitCode, 1) << command;
    EXPECT_THAT(run.output, HasSubstr("the cooldown could not be checked")) << command;
    EXPECT_THAT(run.output, HasSubstr("time.ntp_servers")) << command;
  }
  // `prefs get` fails for a key that is not stored, so the exit code shows that no end was
  // written.
  const auto stored = Gloamrest("prefs get timeRoulette");
  EXPECT_NE(stored.exitCode, 0) << stored.output;
  EXPECT_THAT(Gloamrest("prefs get RouletteSavedTime").output, Not(HasSubstr("2024")));
}

TEST_F(RouletteCommand, AStoredEndThatIsNotADateTimeNamesTheKeyAndTheWayOutAndSavesNothing) {
  struct Case {
    const char* command;
    const char* key;
  };
  // Both commands can share one profile because their cooldowns have separate keys: the spin that
  // ends the first pass does not hold up the wheel in the second.
  for (const Case& c : {Case{"roulette spin", "timeRoulette"}, Case{"wheel spin", "RouletteSavedTime"}}) {
    ASSERT_EQ(Gloamrest(std::string("prefs set ") + c.key + " 'next Tuesday'").exitCode, 0);
    // Compared as printed, whatever the command says about the coins at this point: in the second
    // pass they include the prize of the first.
    const std::string coins = Gloamrest("prefs get coins").output;
    // The peer keeps the requests it has received; an unchanged count after the command proves
    // that it was never asked.
    const std::size_t asked = ntp.requests().size();
    const auto run = Run(c.command);
    EXPECT_EQ(run.exitCode, 1) << c.command;
    EXPECT_THAT(run.output, HasSubstr(std::string("the stored \"") + c.key + "\" is not a date-time (\"next Tuesday\")"))
        << c.command;
    EXPECT_THAT(run.output, HasSubstr(std::string("clear it with `gloamrest prefs delete ") + c.key + "`")) << c.command;
    EXPECT_THAT(run.output, Not(HasSubstr("time.ntp_servers"))) << "the clock is not at fault: " << c.command;
    EXPECT_THAT(Gloamrest(std::string("prefs get ") + c.key).output, HasSubstr("next Tuesday")) << "nothing saved";
    EXPECT_EQ(Gloamrest("prefs get coins").output, coins);
    EXPECT_EQ(ntp.requests().size(), asked) << "the check stops before the clock is asked";

    ASSERT_EQ(Gloamrest(std::string("prefs delete ") + c.key).exitCode, 0);
    // Follows the advice of the message on the same profile: once the key is deleted, the same
    // command spins.
    const auto cleared = Run(c.command + std::string(" --json"));
    ASSERT_EQ(cleared.exitCode, 0) << cleared.output;
    EXPECT_EQ(JsonOf(cleared.output)["spun"], true) << "the way out works: " << c.command;
  }
}

// The segment is not known beforehand, so the amount is left open here; the next test but one line
// of output compares it with the segment.
TEST_F(RouletteCommand, TheWheelPaysItsSegmentAndThenCoolsDownForAnHour) {
  const auto run = Run("wheel spin");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("wheel: stopped on "));
  EXPECT_THAT(run.output, HasSubstr("paid: coins 0 -> "));
  // Counted from the roll: the spin itself took a few seconds of it.
  EXPECT_THAT(run.output, ::testing::ContainsRegex("cooldown: started, 0:59:5[0-8] left\n"));

  // The stored end is 01:00:00 and the peer says 00:00:00 again, so nearly the full hour is left,
  // although the first spin used up some seconds of its own.
  const auto again = Run("wheel spin --json");
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const auto j = JsonOf(again.output);
  EXPECT_EQ(j["spun"], false);
  EXPECT_EQ(j["timeLeft"], "0:59:59");
  EXPECT_FALSE(j.contains("segment"));
}

TEST_F(RouletteCommand, TheWheelPrizeIsTheSegmentItStoppedOn) {
  const auto run = Run("wheel spin --json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto j = JsonOf(run.output);
  ASSERT_EQ(j["spun"], true);
  // The wheel names a segment by its amount, so the name can be read as a number and compared with
  // the coins paid.
  const int prize = std::stoi(j["segment"].get<std::string>());
  // The difference is checked, not the total, so the test does not depend on what the profile held
  // before.
  EXPECT_EQ(j["paid"]["coins"]["after"].get<int>() - j["paid"]["coins"]["before"].get<int>(), prize);
}

}  // namespace

namespace {

// The same clock set-up without `--scenes`, so the commands run on the program's own menu and not
// on the cut-down shop above.
class BuiltInMenuRoulette : public gloamrest::testing::Cli {
protected:
  UdpPeer ntp{[](const std::string&) { return NtpReply(kSeconds2024, 0); }};
};

TEST_F(BuiltInMenuRoulette, TheShopPaysThePrizeOfTheBuiltInStrip) {
  gloam::testing::WriteFile(profile / "settings.toml",
                            fmt::format("[time]\nntp_servers = [\"127.0.0.1\"]\nntp_port = {}\n"
                                        "http_host = \"127.0.0.1\"\nhttp_port = {}\n",
                                        ntp.port(), ClosedPort()));
  const auto run = Gloamrest("roulette spin --json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto j = JsonOf(run.output);
  EXPECT_EQ(j["spun"], true);
  // Only the start of the name is fixed, as the draw among the built-in strip's prizes is left
  // open.
  EXPECT_THAT(j["prize"].get<std::string>(), ::testing::StartsWith("Image"));
  EXPECT_FALSE(j["paid"].empty()) << "every prize of the strip pays coins or stock";
  // Spins in the same profile straight after the roulette, which works because the two cooldowns
  // are separate.
  const auto wheel = Gloamrest("wheel spin --json");
  ASSERT_EQ(wheel.exitCode, 0) << wheel.output;
  EXPECT_EQ(JsonOf(wheel.output)["spun"], true);
}

}  // namespace

namespace {

// The game's own log lines, its error-level "rewarded" notice among them, show only with -v.
TEST_F(RouletteCommand, TheGamesLogLinesShowOnlyWithVerboseGivenBeforeOrAfterTheCommand) {
  const auto quiet = Run("roulette spin");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
  EXPECT_THAT(quiet.output, Not(HasSubstr("rewarded\n")));
  EXPECT_THAT(quiet.output, Not(HasSubstr("[error]")));
  EXPECT_THAT(quiet.output, Not(HasSubstr("[log]")));

  // The first spin has started a cooldown in `profile`, and while it runs no ad is shown, so the
  // "rewarded" line could not appear there. A second profile with the same settings starts without
  // one.
  gloam::testing::TempDir other;
  std::filesystem::copy_file(profile / "settings.toml", other / "settings.toml");
  const auto verbose = GloamrestIn(other, "--scenes '" + scenes.path().string() + "' roulette spin -v");
  ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
  EXPECT_THAT(verbose.output, HasSubstr("[error] rewarded"));
}

// `Gloamrest` returns the log lines of stderr as well, so the command line is built by hand here
// to drop them.
TEST_F(RouletteCommand, ASpinWhoseClockFailsPrintsTheFailureAsJson) {
  PointClocksAt(ClosedPort());
  // Only stdout: the object alone.
  const auto run = gloamrest::testing::RunCommand(std::string(GLOAMREST_BINARY) + " --profile '" +
                                                  profile.path().string() + "' --scenes '" + scenes.path().string() +
                                                  "' roulette spin --json 2>/dev/null");
  EXPECT_EQ(run.exitCode, 1);
  // Parses the whole output without `JsonOf`, so a stray line on stdout fails the test.
  const nlohmann::json out = nlohmann::json::parse(run.output);
  EXPECT_EQ(out["ok"], false);
  EXPECT_THAT(out["error"].get<std::string>(), HasSubstr("the cooldown could not be checked"));
}

}  // namespace
