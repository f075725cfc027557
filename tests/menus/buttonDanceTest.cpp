/*
 * Checks that the dance button raises DanceEvent on every press tested, but shows its banner and
 * stores the achievement only for the first dance. The stored DanceAchievement preference links
 * the runs: set before the menu starts, it keeps the banner away. The banner's two seconds are
 * counted in game time, so the tests move the engine's clock and time scale to see it come and go.
 */
#include <gloamrest/menus/buttonDance.h>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/menus/AchievementsPanel.h>
#include "combat/HubEar.h"
#include "menus/MenuFixture.h"

namespace {

using combattest::HubEar;

class buttonDanceTest : public menutest::MenuFixture {
protected:
  bool BannerShown() const { return Shown("Canvas/DanceBanner") && Shown("Canvas/DanceBanner/Text"); }
};

TEST_F(buttonDanceTest, TheFirstDanceEarnsTheAchievementWithATwoSecondBanner) {
  StartMenu();
  HubEar dance(other::EventManager::DanceEvent);
  EXPECT_FALSE(Shown("Canvas/DanceBanner"));
  EXPECT_FALSE(Object("Canvas/DanceBanner/Text").activeSelf()) << "both banner objects start inactive";

  Press("Canvas/DanceButton");
  EXPECT_EQ(dance.count, 1);
  EXPECT_TRUE(BannerShown());
  EXPECT_EQ(TextOf("Canvas/DanceBanner/Text"), "dance, dance!");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::DanceAchievement), 1);

  engine->RunFor(1.8f);
  EXPECT_TRUE(BannerShown()) << "still up before two seconds of game time";
  // Together 2.1 seconds have passed. Checking at 1.8 and 2.1 brackets the two seconds without
  // depending on the exact frame.
  engine->RunFor(0.3f);
  EXPECT_FALSE(Shown("Canvas/DanceBanner"));
  EXPECT_FALSE(Object("Canvas/DanceBanner/Text").activeSelf());

  Press("Canvas/DanceButton");
  EXPECT_EQ(dance.count, 2) << "later presses still make the zombies dance";
  EXPECT_FALSE(Shown("Canvas/DanceBanner")) << "but the achievement comes once";
  EXPECT_EQ(gloam::Prefs::GetInt(keys::DanceAchievement), 1);

  Press("Canvas/AchievementsButton");
  EXPECT_FLOAT_EQ(AlphaOf("Canvas/Achievements/Dance"), 1.0f) << "the panel opened now shows the badge";
}

TEST_F(buttonDanceTest, AnAchievementEarnedInAnEarlierRunShowsNoBanner) {
  StartMenu([] { gloam::Prefs::SetInt(keys::DanceAchievement, 1); });
  HubEar dance(other::EventManager::DanceEvent);
  Press("Canvas/DanceButton");
  EXPECT_EQ(dance.count, 1);
  EXPECT_FALSE(Shown("Canvas/DanceBanner"));
  EXPECT_TRUE(TextOf("Canvas/DanceBanner/Text").empty());
}

TEST_F(buttonDanceTest, TheBannerWaitsInGameTime) {
  StartMenu();
  Press("Canvas/DanceButton");
  engine->SetTimeScale(0);
  // With a time scale of 0 these five seconds add no game time, so the whole wait is still ahead
  // when the scale returns to 1.
  engine->RunFor(5);
  EXPECT_TRUE(BannerShown()) << "a held game time holds the banner";
  engine->SetTimeScale(1);
  engine->RunFor(2.1f);
  EXPECT_FALSE(Shown("Canvas/DanceBanner"));
}

}  // namespace
