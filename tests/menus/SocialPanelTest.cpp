/*
 * Presses the buttons of the social panel and compares the address that reaches the browser with
 * the expected one. A test starts the menu, with stored preferences or settings of its own where
 * it needs them; Opened() then shows the panel, presses a button and returns the newest recorded
 * address. The order matters, because the panel takes the best score when it opens and not when a
 * button is pressed. The final test needs no menu: it calls Application::OpenURL on engines of its
 * own to see what reaches the log.
 */
#include <gloamrest/menus/SocialPanel.h>

#include <string>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include "menus/MenuFixture.h"

namespace {

const std::string kStore = "https://play.google.com/store/apps/details?id=com.tallowmere.gloamrest";
// The store page as a query value, and the texts the links carry, percent-encoded.
const std::string kStoreValue = "https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.tallowmere.gloamrest";
// "Join!"
const std::string kJoin = "%D0%9F%D1%80%D0%B8%D1%81%D0%BE%D0%B5%D0%B4%D0%B8%D0%BD%D1%8F%D0%B9%D1%81%D1%8F%21";
// "I am playing gloamrest! My best score: "
const std::string kPlaying =
    "%D0%AF%20%D0%B8%D0%B3%D1%80%D0%B0%D1%8E%20%D0%B2%20gloamrest%21%20%D0%9C%D0%BE%D0%B9%20%D0%BB%D1%83%D1%87%D1%88"
    "%D0%B8%D0%B9%20%D1%81%D1%87%D0%B5%D1%82%3A%20";
// The commas between the tags are encoded as %2C so that the list stays one query value, while the
// & and = are left raw because they divide the query.
const std::string kHashtags = "&hashtags=gloamrest%2Ctallowmere%2CmobileGame";

struct Link {
  const char* button;
  std::string address;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of Link. A failing case is then named by its button.
void PrintTo(const Link& l, std::ostream* os) { *os << l.button; }

class SocialPanelTest : public menutest::MenuFixture {
protected:
  // Opens the panel (it reads the best score then) and presses one button.
  std::string Opened(const std::string& button) {
    // Pressed only while the panel is hidden, so later calls in one test use the panel that is
    // already open, with the score it read then.
    if (!Shown("Canvas/Social")) Press("Canvas/SocialButton");
    // Comparing the count before and after tells a press that opened nothing from a link left by
    // an earlier press, and keeps back() off an empty list. Two links from one press would also
    // fail.
    const std::size_t before = browser->opened().size();
    Press("Canvas/Social/" + button);
    if (browser->opened().size() != before + 1) return "(nothing opened)";
    return browser->opened().back().address;
  }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class SocialLinks : public SocialPanelTest, public ::testing::WithParamInterface<Link> {};

TEST_P(SocialLinks, EachButtonOpensItsLinkWithTheBestScore) {
  StartMenu([] { gloam::Prefs::SetInt(keys::Score, 1234); });
  EXPECT_EQ(Opened(GetParam().button), GetParam().address);
}

// VK gets the store address raw, so its own ?id= begins the query and &title= continues it. The
// other links that carry the store address pass it as one encoded value.
INSTANTIATE_TEST_SUITE_P(
    BestScore1234, SocialLinks,
    ::testing::Values(
        Link{"VK", kStore + "&title=" + kJoin + "&description=" + kPlaying + "1234"},
        Link{"Facebook", "https://www.facebook.com/sharer/sharer.php?u=" + kStoreValue},
        Link{"GooglePlus", "https://plus.google.com/share?url=" + kStoreValue},
        Link{"Twitter", "https://twitter.com/share?text=" + kPlaying + "1234&url=" + kStoreValue + kHashtags},
        Link{"Site", "https://tallowmere.com"},
        Link{"Privacy", "https://tallowmere.com/privacy-policy/gloamrest"}));

TEST_F(SocialPanelTest, TheLinksFollowTheSettings) {
  gloam::Settings settings;
  settings.share = {"http://store.example", "https://fb.example", "https://gp.example", "https://tw.example",
                    "https://maker.example"};
  // The empty first argument stores no score, so the texts below end in 0.
  StartMenu({}, settings);
  const std::string store = "http%3A%2F%2Fstore.example%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.tallowmere.gloamrest";
  EXPECT_EQ(Opened("VK"), "http://store.example/store/apps/details?id=com.tallowmere.gloamrest&title=" + kJoin +
                              "&description=" + kPlaying + "0");
  EXPECT_EQ(Opened("Facebook"), "https://fb.example/sharer/sharer.php?u=" + store);
  EXPECT_EQ(Opened("GooglePlus"), "https://gp.example/share?url=" + store);
  EXPECT_EQ(Opened("Twitter"), "https://tw.example/share?text=" + kPlaying + "0&url=" + store + kHashtags)
      << "no best score stored reads 0";
  EXPECT_EQ(Opened("Site"), "https://maker.example");
  EXPECT_EQ(Opened("Privacy"), "https://maker.example/privacy-policy/gloamrest");
}

TEST_F(SocialPanelTest, ALinkThatWouldLeaveItsSettingsHostIsNotOpened) {
  // Settings given in code skip the settings file's checks; the panel checks each link itself.
  struct Case {
    const char* twitter;
    bool opens;
  };
  const Case cases[] = {
      {"https://twitter.com@evil.example", false},      // a user name: the link goes to evil.example
      {"https://twitter.com:x@evil.example", false},    // a user name and password
      {"https://evil.example\\@twitter.com", false},  // read as a path by some, as a user by others
      {"https://twitter.com:99999", false},             // no such port
      {"javascript:alert(1)", false},
      {"https://twitter.com:8443", true},               // a port is part of the host it names
      {"HTTPS://Twitter.COM", true},                    // scheme and host in any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twitter);
    gloam::Settings settings;
    settings.share.twitter = c.twitter;
    StartMenu({}, settings);
    const std::string opened = Opened("Twitter");
    if (c.opens) {
      // rfind with position 0 can match only at the start, so this is a prefix test. The setting
      // must appear with its letters as given, even in the mixed-case row.
      EXPECT_EQ(opened.rfind(std::string(c.twitter) + "/share?text=", 0), 0u) << opened;
    } else {
      EXPECT_EQ(opened, "(nothing opened)");
      EXPECT_TRUE(engine->log().Contains("link not opened"));
      EXPECT_TRUE(engine->log().Contains("does not go to the host of its [share] setting"));
    }
  }
}

TEST_F(SocialPanelTest, TheBestScoreIsReadWhenThePanelIsCreated) {
  StartMenu([] { gloam::Prefs::SetInt(keys::Score, 5); });
  Press("Canvas/SocialButton");
  gloam::Prefs::SetInt(keys::Score, 99);
  // The panel is already shown, so Opened() does not press the social button again and the link
  // must carry 5, not the 99 stored since.
  const std::string link = Opened("VK");
  EXPECT_NE(link.find(kPlaying + "5"), std::string::npos) << link;
  EXPECT_EQ(link.find("99"), std::string::npos) << link;
}

TEST(OpenURL, AnAddressTheBrowserRefusesIsNotedInTheLog) {
  gloam::Engine engine{gloam::EngineOptions{}};
  gloam::Application::OpenURL("https://example.test");
  // The pointer form of dynamic_cast gives null for another kind of browser, and the ASSERT then
  // ends the test before the pointer is used.
  const auto* recorder = dynamic_cast<const gloam::RecordingBrowser*>(&engine.browser());
  ASSERT_NE(recorder, nullptr) << "an engine without a profile only records links";
  ASSERT_EQ(recorder->opened().size(), 1u);
  EXPECT_EQ(recorder->opened()[0].address, "https://example.test");
  EXPECT_FALSE(engine.log().Contains("link not opened"));

  struct Refusing : gloam::Browser {
    gloam::BrowserOutcome OpenURL(std::string_view) override { return {false, "no browser here"}; }
  };
  gloam::EngineOptions options;
  options.browser = std::make_unique<Refusing>();
  // The options are moved because they hold a unique_ptr, which cannot be copied. Both engines are
  // alive from here on, and the static OpenURL below is expected to reach the one built last.
  gloam::Engine refusing{std::move(options)};
  gloam::Application::OpenURL("https://example.test");
  EXPECT_TRUE(refusing.log().Contains("link not opened: no browser here"));
}

}  // namespace
