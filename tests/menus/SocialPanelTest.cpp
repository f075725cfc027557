#include <gloamrest/menus/SocialPanel.h>

#include <string>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include "menus/MenuFixture.h"

namespace {

const std::string kStore = "https://play.google.com/store/apps/details?id=com.tallowmere.gloamrest";

struct Link {
  const char* button;
  std::string address;
};
void PrintTo(const Link& l, std::ostream* os) { *os << l.button; }

class SocialPanelTest : public menutest::MenuFixture {
protected:
  // Opens the panel (it reads the best score then) and presses one button.
  std::string Opened(const std::string& button) {
    if (!Shown("Canvas/Social")) Press("Canvas/SocialButton");
    const std::size_t before = browser->opened().size();
    Press("Canvas/Social/" + button);
    if (browser->opened().size() != before + 1) return "(nothing opened)";
    return browser->opened().back().address;
  }
};

class SocialLinks : public SocialPanelTest, public ::testing::WithParamInterface<Link> {};

TEST_P(SocialLinks, EachButtonOpensItsLinkWithTheBestScore) {
  StartMenu([] { gloam::Prefs::SetInt(keys::Score, 1234); });
  EXPECT_EQ(Opened(GetParam().button), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    BestScore1234, SocialLinks,
    ::testing::Values(
        Link{"VK", kStore + "&title=Присоединяйся!&description=Я играю в gloamrest! Мой лучший счет: 1234"},
        Link{"Facebook", "https://www.facebook.com/sharer/sharer.php?u=" + kStore},
        Link{"GooglePlus", "https://plus.google.com/share?url=" + kStore},
        Link{"Twitter", "https://twitter.com/share?text=Я играю в gloamrest! Мой лучший счет: 1234&url=" + kStore +
                            "&hashtags=gloamrest,tallowmere,mobileGame"},
        Link{"Site", "https://tallowmere.com"},
        Link{"Privacy", "https://tallowmere.com/privacy-policy/gloamrest"}));

TEST_F(SocialPanelTest, TheLinksFollowTheSettings) {
  gloam::Settings settings;
  settings.share = {"http://store.example", "https://fb.example", "https://gp.example", "https://tw.example",
                    "https://maker.example"};
  StartMenu({}, settings);
  const std::string store = "http://store.example/store/apps/details?id=com.tallowmere.gloamrest";
  EXPECT_EQ(Opened("Facebook"), "https://fb.example/sharer/sharer.php?u=" + store);
  EXPECT_EQ(Opened("GooglePlus"), "https://gp.example/share?url=" + store);
  EXPECT_EQ(Opened("Twitter"), "https://tw.example/share?text=Я играю в gloamrest! Мой лучший счет: 0&url=" + store +
                                   "&hashtags=gloamrest,tallowmere,mobileGame")
      << "no best score stored reads 0";
  EXPECT_EQ(Opened("Site"), "https://maker.example");
  EXPECT_EQ(Opened("Privacy"), "https://maker.example/privacy-policy/gloamrest");
}

TEST_F(SocialPanelTest, TheBestScoreIsReadWhenThePanelIsCreated) {
  StartMenu([] { gloam::Prefs::SetInt(keys::Score, 5); });
  Press("Canvas/SocialButton");
  gloam::Prefs::SetInt(keys::Score, 99);
  const std::string link = Opened("VK");
  EXPECT_NE(link.find("счет: 5"), std::string::npos) << link;
  EXPECT_EQ(link.find("99"), std::string::npos) << link;
}

TEST(OpenURL, AnAddressTheBrowserRefusesIsNotedInTheLog) {
  gloam::Engine engine{gloam::EngineOptions{}};
  gloam::Application::OpenURL("https://example.test");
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
  gloam::Engine refusing{std::move(options)};
  gloam::Application::OpenURL("https://example.test");
  EXPECT_TRUE(refusing.log().Contains("link not opened: no browser here"));
}

}  // namespace
