// The menu commands as a user runs them: achievements, share, and play's way through the menu.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;

// Kept unescaped because the vk link uses it as the address itself and goes on with "&title=", the
// question mark being already there. kStoreValue is the same text with : / ? and = written as %3A
// %2F %3F and %3D, for links that carry the page inside a parameter.
const std::string kStore = "https://play.google.com/store/apps/details?id=com.tallowmere.gloamrest";
// The store page as a query value, and the texts of the links, percent-encoded.
const std::string kStoreValue = "https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.tallowmere.gloamrest";
// "I am playing gloamrest! My best score: "
const std::string kPlaying =
    "%D0%AF%20%D0%B8%D0%B3%D1%80%D0%B0%D1%8E%20%D0%B2%20gloamrest%21%20%D0%9C%D0%BE%D0%B9%20%D0%BB%D1%83%D1%87%D1%88"
    "%D0%B8%D0%B9%20%D1%81%D1%87%D0%B5%D1%82%3A%20";
// %2C is an escaped comma, so the three tags travel as one parameter.
const std::string kHashtags = "&hashtags=gloamrest%2Ctallowmere%2CmobileGame";

class MenuCommands : public Cli {
protected:
  // Goes through the program's own prefs command, so the later commands read a value stored the
  // way a user would store it. The assertion ends this helper only; the calling test goes on.
  void Store(const std::string& key, int value) {
    ASSERT_EQ(Gloamrest("prefs set " + key + " " + std::to_string(value)).exitCode, 0);
  }
};

TEST_F(MenuCommands, AchievementsShowTheTotalsAndEveryBadge) {
  Outcome fresh = Gloamrest("achievements");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
  // The whole text is compared, which fixes the order and wording of the lines as well as the
  // zeros a new profile starts from.
  EXPECT_EQ(fresh.output,
            "count zombie: 0\nbest score: 0\n"
            "kill 50: not earned, 0/50\nkill 100: not earned, 0/100\nkill 250: not earned, 0/250\n"
            "kill 500: not earned, 0/500\nkill 1000: not earned, 0/1000\nkill 2500: not earned, 0/2500\n"
            "kill 5000: not earned, 0/5000\ndance: not earned\n");

  // 75 lies between the first two thresholds. The shown progress stops at the threshold, so kill
  // 50 reads 50/50 and not 75/50, while kill 100 reads 75/100.
  Store("CountZombie", 75);
  Store("score", 1234);
  EXPECT_EQ(Gloamrest("achievements").output,
            "count zombie: 75\nbest score: 1234\n"
            "kill 50: earned, 50/50\nkill 100: not earned, 75/100\nkill 250: not earned, 75/250\n"
            "kill 500: not earned, 75/500\nkill 1000: not earned, 75/1000\nkill 2500: not earned, 75/2500\n"
            "kill 5000: not earned, 75/5000\ndance: not earned\n");

  // Exactly 5000 must already earn the last badge, so reaching a threshold is enough. The dance
  // entry is stored too, because the last check of this test allows no unearned badge.
  Store("CountZombie", 5000);
  Store("DanceAchievement", 1);
  const std::string all = Gloamrest("achievements").output;
  EXPECT_THAT(all, HasSubstr("count zombie: 5000\n"));
  // Only some of the lines are spelled out; the check after the loop covers the other badges,
  // since one of them unearned would print "not earned".
  for (const char* line : {"kill 50: earned, 50/50\n", "kill 1000: earned, 1000/1000\n",
                           "kill 5000: earned, 5000/5000\n", "dance: earned\n"})
    EXPECT_THAT(all, HasSubstr(line));
  EXPECT_THAT(all, Not(HasSubstr("not earned")));
}

TEST_F(MenuCommands, SharePrintsTheLinkEachSocialButtonOpens) {
  Store("score", 1234);
  // The score follows kPlaying directly, so 1234 ends the sentence in the vk and twitter links.
  // The facebook and googleplus links carry the store page alone, and the last two are fixed pages
  // without parameters.
  const std::pair<const char*, std::string> links[] = {
      {"vk", kStore + "&title=%D0%9F%D1%80%D0%B8%D1%81%D0%BE%D0%B5%D0%B4%D0%B8%D0%BD%D1%8F%D0%B9%D1%81%D1%8F%21"
                      "&description=" + kPlaying + "1234"},
      {"facebook", "https://www.facebook.com/sharer/sharer.php?u=" + kStoreValue},
      {"googleplus", "https://plus.google.com/share?url=" + kStoreValue},
      {"twitter", "https://twitter.com/share?text=" + kPlaying + "1234&url=" + kStoreValue + kHashtags},
      {"site", "https://tallowmere.com"},
      {"privacy", "https://tallowmere.com/privacy-policy/gloamrest"},
  };
  for (const auto& [name, link] : links) {
    const Outcome run = Gloamrest(std::string("share ") + name);
    EXPECT_EQ(run.exitCode, 0) << name;
    // Comparing the full output shows that the link stands alone on one line, ready to be copied
    // or piped.
    EXPECT_EQ(run.output, link + "\n") << name;
  }
  EXPECT_NE(Gloamrest("share myspace").exitCode, 0);
  EXPECT_NE(Gloamrest("share").exitCode, 0);
}

TEST_F(MenuCommands, ShareLinksFollowTheSettingsFile) {
  // Two keys are replaced at once: the site that is opened and the base of the store page. The
  // rest of the link must stay as built in, and the text ends in 0 because this profile has no
  // score yet.
  gloam::testing::WriteFile(profile / "settings.toml", "[share]\ntwitter = \"https://tw.example\"\n"
                                                      "store_page_base = \"http://127.0.0.1:8080\"\n");
  EXPECT_EQ(Gloamrest("share twitter").output,
            "https://tw.example/share?text=" + kPlaying + "0&url=http%3A%2F%2F127.0.0.1%3A8080"
            "%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.tallowmere.gloamrest" + kHashtags + "\n");
  gloam::testing::WriteFile(profile / "settings.toml", "[share]\nmaker_site = \"file:///etc\"\n");
  const Outcome bad = Gloamrest("share site");
  EXPECT_NE(bad.exitCode, 0);
  // The message must give the key with its table, so that the user can find the line in the file.
  EXPECT_THAT(bad.output, HasSubstr("share.maker_site"));
  // The host is what follows a user name: this one would open evil.example.
  gloam::testing::WriteFile(profile / "settings.toml", "[share]\ntwitter = \"https://twitter.com@evil.example\"\n");
  const Outcome userinfo = Gloamrest("share twitter");
  EXPECT_NE(userinfo.exitCode, 0);
  EXPECT_THAT(userinfo.output, HasSubstr("share.twitter"));
  EXPECT_THAT(userinfo.output, HasSubstr("must not hold a user name before the host"));
  // The refused link must not appear even in the error output, where it could still be copied.
  EXPECT_THAT(userinfo.output, ::testing::Not(HasSubstr("evil.example/share")));
}

// A stand-in for the desktop's opener, first on PATH while the test runs, so
// that --open reaches no real browser.
class ShareOpen : public MenuCommands {
protected:
  void SetUp() override {
    // The value is copied into a string before setenv runs, because getenv returns a pointer into
    // the environment that setenv may change. The rest of PATH stays behind the test folder, so
    // other programs are still found.
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (bin.path().string() + ":" + savedPath_).c_str(), 1);
  }
  // The environment belongs to the whole process, so without this the following tests would search
  // a folder that is already deleted.
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }
  // Writes a shell script that records how many arguments it got and then each one on its own
  // line, and ends with the given code. One argument "x" leaves "1", newline, "x", newline in the
  // args file.
  void FakeOpener(int exitCode) {
    const auto script = bin / "xdg-open";
    gloam::testing::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + (bin / "args").string() +
                                          "'\nexit " + std::to_string(exitCode) + "\n");
    // Without the execute bit the script could not be started.
    chmod(script.c_str(), 0700);
  }

  gloam::testing::TempDir bin;

private:
  std::string savedPath_;
};

TEST_F(ShareOpen, OpenHandsTheLinkToTheDesktopsOpenerAsOneArgument) {
  FakeOpener(0);
  Store("score", 77);
  const Outcome run = Gloamrest("share twitter --open");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The link is full of & signs, which a shell would take as the end of a command if the link were
  // passed on unquoted.
  const std::string link = "https://twitter.com/share?text=" + kPlaying + "77&url=" + kStoreValue + kHashtags;
  EXPECT_EQ(run.output, link + "\n");
  // The leading 1 is the argument count: the opener got the link whole and nothing besides.
  EXPECT_EQ(gloam::testing::ReadFile(bin / "args"), "1\n" + link + "\n");

  // The record of the first run has to go, or the check below would find it although the second
  // run opened nothing.
  std::filesystem::remove(bin / "args");
  EXPECT_EQ(Gloamrest("share site").exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(bin / "args")) << "without --open nothing is opened";
}

TEST_F(ShareOpen, AnOpenerThatFailsOrIsMissingMakesTheCommandFail) {
  FakeOpener(3);
  const Outcome failed = Gloamrest("share site --open");
  EXPECT_NE(failed.exitCode, 0);
  // The link is printed even when the opener fails, so the user can still open it by hand.
  EXPECT_THAT(failed.output, HasSubstr("https://tallowmere.com\n"));
  EXPECT_THAT(failed.output, HasSubstr("exit code 3"));

  gloam::testing::WriteFile(profile / "settings.toml", "[share]\nmaker_site = \"https://maker.example\"\n");
  // The fake opener must go before PATH shrinks to its folder; otherwise it would still be found
  // and the exit code 3 would hide the case meant here.
  std::filesystem::remove(bin / "xdg-open");
  setenv("PATH", bin.path().c_str(), 1);  // no opener anywhere
  const Outcome missing = GloamrestIn(profile, "share site --open");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_THAT(missing.output, HasSubstr("cannot start xdg-open"));
}

TEST_F(MenuCommands, PlayPicksTheModeAndTheLevelWithTheMenusButtons) {
  const Outcome bosses = Gloamrest("play --level sea --mode bosses --seconds 15 --seed 4 --json");
  ASSERT_EQ(bosses.exitCode, 0) << bosses.output;
  const auto j = nlohmann::json::parse(bosses.output);
  // value falls back to 0 when there is no such key, so a match without bosses fails the
  // comparison and throws nothing.
  EXPECT_GT(j["spawns"].value("ZombieBoss", 0), 0);
  for (const auto& [name, count] : j["spawns"].items())
    EXPECT_TRUE(name == "ZombieBoss" || name == "HpItem") << "bosses only: " << name;
  EXPECT_EQ(Gloamrest("prefs get Mode").output, "1\n") << "the bosses button stored the mode";

  // Run on the same profile without --mode, this must write 0 over the 1 that the bosses run left
  // behind; the stored mode is not carried over.
  ASSERT_EQ(Gloamrest("play --level sea --seconds 1 --json").exitCode, 0);
  EXPECT_EQ(Gloamrest("prefs get Mode").output, "0\n");
}

TEST_F(MenuCommands, PlaySaysSoWhenTheMenuHasNoSuchButton) {
  gloam::testing::TempDir scenes;
  // The scenes are copied first so that the edit never touches the source tree.
  std::filesystem::copy(std::filesystem::path(GLOAMREST_SOURCE_DIR) / "scenes", scenes.path(),
                        std::filesystem::copy_options::recursive);
  // The base file is still included, so the menu loads, but with no objects of its own it has no
  // Classic button to press.
  gloam::testing::WriteFile(scenes / "menu.json", R"({"include": ["menu/base.json"], "objects": []})");
  const Outcome run = Gloamrest("--scenes '" + scenes.path().string() + "' play --seconds 1");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_THAT(run.output, HasSubstr("Canvas/Select/Classic"));
}

}  // namespace
