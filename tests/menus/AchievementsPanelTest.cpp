/*
 * Drives the achievements panel through the built-in menu scene: totals go into Prefs, the menu
 * starts, the panel's button is pressed, and the texts and badge alphas are read back from the
 * scene objects. The panel takes its totals when it is first opened, so a test has to store them
 * before that press. The last test leaves the menu out and feeds the loader a small hand-written
 * scene to check the error it reports.
 */
#include <gloamrest/menus/AchievementsPanel.h>

#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include "menus/MenuFixture.h"

using ::testing::HasSubstr;

namespace {

using GUIScripts::AchievementsPanel;
using menutest::MenuFixture;

// Ascending order matters: the index into this array is also the index into Progress::texts, and
// Progress::earned counts badges from the front. The numbers are part of the object names too, as
// in "Kill250".
constexpr std::array<int, 7> kKills{50, 100, 250, 500, 1000, 2500, 5000};
const std::string kPanel = "Canvas/Achievements/";

struct Progress {
  int kills;
  int best;
  // Needs one entry per threshold, because the test indexes it without a bounds check.
  std::vector<std::string> texts;  // 50 to 5000
  int earned;                      // badges bright, from 50 up
};
void PrintTo(const Progress& p, std::ostream* os) { *os << p.kills << " kills"; }

class AchievementsPanelTest : public MenuFixture {};
class AchievementsShown : public MenuFixture, public ::testing::WithParamInterface<Progress> {};

TEST_P(AchievementsShown, TotalsBadgesAndProgressTexts) {
  const Progress& p = GetParam();
  StartMenu([&] {
    gloam::Prefs::SetInt(keys::CountZombie, p.kills);
    gloam::Prefs::SetInt(keys::Score, p.best);
  });
  EXPECT_FALSE(Shown("Canvas/Achievements"));
  Press("Canvas/AchievementsButton");
  ASSERT_TRUE(Shown("Canvas/Achievements"));
  EXPECT_EQ(TextOf(kPanel + "CountZombie"), "count zombie: " + std::to_string(p.kills));
  EXPECT_EQ(TextOf(kPanel + "BestScore"), "best score: " + std::to_string(p.best));
  // With 75 kills, badge 0 reads "50/50" and badge 1 reads "75/100": the count shown stops at the
  // badge's threshold.
  for (std::size_t i = 0; i < kKills.size(); ++i) {
    const std::string badge = kPanel + "Kill" + std::to_string(kKills[i]);
    EXPECT_EQ(TextOf(badge + "/Text"), p.texts[i]) << badge;
    // For 75 kills earned is 1, so only i = 0 passes and Kill50 alone is expected at full alpha.
    // With earned at 0 each badge is expected dimmed.
    const bool earned = static_cast<int>(i) < p.earned;
    EXPECT_FLOAT_EQ(AlphaOf(badge), earned ? 1.0f : AchievementsPanel::kDimmedAlpha) << badge;
  }
  EXPECT_FLOAT_EQ(AlphaOf(kPanel + "Dance"), AchievementsPanel::kDimmedAlpha) << "no dance yet";
}

INSTANTIATE_TEST_SUITE_P(
    KillCounts, AchievementsShown,
    ::testing::Values(
        Progress{0, 0, {"0/50", "0/100", "0/250", "0/500", "0/1000", "0/2500", "0/5000"}, 0},
        Progress{49, 7, {"49/50", "49/100", "49/250", "49/500", "49/1000", "49/2500", "49/5000"}, 0},
        Progress{75, 1234, {"50/50", "75/100", "75/250", "75/500", "75/1000", "75/2500", "75/5000"}, 1},
        Progress{1000, 3, {"50/50", "100/100", "250/250", "500/500", "1000/1000", "1000/2500", "1000/5000"}, 5},
        Progress{5000, 99, {"50/50", "100/100", "250/250", "500/500", "1000/1000", "2500/2500", "5000/5000"}, 7},
        Progress{123456, 5, {"50/50", "100/100", "250/250", "500/500", "1000/1000", "2500/2500", "5000/5000"}, 7}));

TEST_F(AchievementsPanelTest, TheDanceBadgeIsBrightOnceEarnedAndTheColourIsKeptWhenDimmed) {
  StartMenu([] { gloam::Prefs::SetInt(keys::DanceAchievement, 1); });
  // Set before the first opening, because that is when the panel dims the badge. No kills are
  // stored, so Kill50 is unearned: its alpha goes from 0.9 to kDimmedAlpha while red, green and
  // blue must stay.
  Object(kPanel + "Kill50").GetComponent<gloam::ui::Image>()->color = {0.2f, 0.4f, 0.6f, 0.9f};
  Press("Canvas/AchievementsButton");
  EXPECT_FLOAT_EQ(AlphaOf(kPanel + "Dance"), 1.0f);
  const gloam::Color dimmed = Object(kPanel + "Kill50").GetComponent<gloam::ui::Image>()->color;
  EXPECT_EQ(dimmed, (gloam::Color{0.2f, 0.4f, 0.6f, AchievementsPanel::kDimmedAlpha}));
}

TEST_F(AchievementsPanelTest, ThePanelReadsTheTotalsOnceWhenItIsFirstOpened) {
  StartMenu([] { gloam::Prefs::SetInt(keys::CountZombie, 10); });
  gloam::Prefs::SetInt(keys::CountZombie, 60);  // before the first opening: seen
  Press("Canvas/AchievementsButton");
  EXPECT_EQ(TextOf(kPanel + "CountZombie"), "count zombie: 60");
  Press("Canvas/Achievements/Close");
  EXPECT_FALSE(Shown("Canvas/Achievements"));
  gloam::Prefs::SetInt(keys::CountZombie, 300);
  Press("Canvas/AchievementsButton");
  EXPECT_EQ(TextOf(kPanel + "CountZombie"), "count zombie: 60") << "the panel stays as it was created";
  EXPECT_EQ(TextOf(kPanel + "Kill250/Text"), "60/250");
}

TEST(AchievementsPanelData, APanelWithoutItsSevenProgressLabelsDoesNotLoad) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // One object carries both a Text and an Image, so it can fill each reference field. That leaves
  // the two entries in textA, where seven are needed, as the thing the load rejects.
  const std::string scene = R"({"objects": [{"name": "P", "components": [{"type": "UI::Text"}, {"type": "UI::Image"},
      {"type": "GUIScripts::AchievementsPanel", "fields": {"countZombieText": "P", "scoreText": "P", "danceA": "P",
       "kill50A": "P", "kill100A": "P", "kill250A": "P", "kill500A": "P", "kill1000A": "P", "kill2500A": "P",
       "kill5000A": "P", "textA": ["P", "P"]}}]}]})";
  try {
    engine.LoadSceneFromText("panel.json", scene);
    FAIL() << "loaded";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("panel.json"));
    EXPECT_THAT(e.what(), HasSubstr("textA: needs exactly seven progress labels"));
  }
}

}  // namespace
