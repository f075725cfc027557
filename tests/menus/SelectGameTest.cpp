/*
 * Presses the mode and level buttons of the menu and follows the choice into the loaded level. A
 * mode button only stores its number in Prefs; a level button starts a background load that takes
 * over on the next frame, and the level then picks up the stored mode. Tests that look at the time
 * in between press through the engine directly, since the fixture's Press also runs a frame.
 */
#include <gloamrest/menus/SelectGame.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/LevelManager.h>
#include "menus/MenuFixture.h"
#include "platform/services/TempDir.h"

namespace {

using menutest::MenuFixture;

class SelectGameTest : public MenuFixture {
protected:
  // Valid only while the menu is the active scene. Once a level has taken over, the object is gone
  // and the lookup throws.
  GUIScripts::SelectGame& Selection() const { return *Object("Canvas/Select").GetComponent<GUIScripts::SelectGame>(); }
  // Runs a match in the loaded level and returns the templates it brought in.
  std::map<std::string, int> Spawned(float seconds) {
    std::map<std::string, int> spawns;
    // The observer writes to a local map by reference, so it has to be removed before this method
    // returns; a later spawn would otherwise write to a dead object.
    engine->SetSpawnObserver([&](const gloam::Template& t, gloam::SceneObject&) { ++spawns[t.name()]; });
    engine->RunFor(seconds);
    engine->SetSpawnObserver(nullptr);
    return spawns;
  }
};

TEST_F(SelectGameTest, TheBossesButtonThenALevelButtonPlaysThatLevelWithBossesOnly) {
  StartMenu();
  Press("Canvas/Select/Bosses");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Mode, -1), 1);
  EXPECT_EQ(engine->activeScene().name(), "menu") << "a mode button only stores";

  // No frame may run here, or the load would finish before the checks on the waiting state.
  ASSERT_TRUE(engine->Press("Canvas/Select/Winter"));
  EXPECT_EQ(engine->activeScene().name(), "menu") << "the level loads in the background";
  EXPECT_TRUE(Selection().Loading());
  Frame();
  EXPECT_EQ(engine->activeScene().name(), "wintergame") << "and takes over on the next frame";
  EXPECT_EQ(engine->Find("Canvas/Select"), nullptr) << "the menu went away with it";
  // Gives the level a frame of its own before the static mode and level are read.
  Frame();
  EXPECT_EQ(other::LevelManager::mode, 1);
  EXPECT_EQ(other::LevelManager::currentLevel, other::Level::Winter);
  const auto spawns = Spawned(20);
  EXPECT_GT(spawns.count("ZombieBoss"), 0u);
  for (const auto& [name, count] : spawns) EXPECT_TRUE(name == "ZombieBoss" || name == "HpItem") << name;

  // Back in the menu, a level press alone plays the mode chosen last time.
  engine->LoadScene("menu");
  Frame();
  Press("Canvas/Select/Forest");
  EXPECT_EQ(engine->activeScene().name(), "game");
  Frame();
  EXPECT_EQ(other::LevelManager::mode, 1);
}

TEST_F(SelectGameTest, TheClassicButtonBringsTheMixedZombiesBack) {
  // Starts from bosses mode, so the 0 checked below can only come from the button press.
  StartMenu([] { gloam::Prefs::SetInt(keys::Mode, 1); });
  Press("Canvas/Select/Classic");
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Mode, -1), 0);
  Press("Canvas/Select/Forest");
  Frame();
  EXPECT_EQ(other::LevelManager::mode, 0);
  const auto spawns = Spawned(20);
  int others = 0;
  for (const auto& [name, count] : spawns)
    if (name != "ZombieBoss" && name != "HpItem") others += count;
  EXPECT_GT(others, 0) << "classic mode brings more than bosses";
}

TEST_F(SelectGameTest, EachLevelButtonLoadsItsScene) {
  const std::map<std::string, std::string> levels{
      {"Forest", "game"}, {"Winter", "wintergame"}, {"Sea", "watergame"}};
  for (const auto& [button, scene] : levels) {
    // Each round needs a new menu, because the previous press replaced it with a level.
    StartMenu();
    Press("Canvas/Select/" + button);
    EXPECT_EQ(engine->activeScene().name(), scene) << button;
    EXPECT_EQ(engine->activeScene().buildIndex(), engine->SceneIndex(scene));
  }
}

TEST_F(SelectGameTest, ASecondLevelPressDuringTheLoadIsIgnored) {
  StartMenu();
  // Both presses land in the same frame, while the first load is still pending. The second button
  // is live and its press succeeds; it is the load request that gets dropped.
  ASSERT_TRUE(engine->Press("Canvas/Select/Forest"));
  ASSERT_TRUE(engine->Press("Canvas/Select/Sea"));
  // Several frames, so that a queued second load would have had time to take over.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(engine->activeScene().name(), "game") << "the first level stays";
  EXPECT_FALSE(engine->isLoading()) << "no second load waits to replace it";
}

TEST_F(SelectGameTest, ALevelThatDoesNotLoadLeavesTheMenuAndTheButtonsWorking) {
  // A build without level scenes: the load fails at once and says why.
  gloam::testing::TempDir scenes;
  // The build lists the menu alone, at index 0, so the indexes asked for by the two level choices,
  // 1 and 2, do not exist.
  gloam::testing::WriteFile(scenes / "build.json", R"({"scenes": [{"name": "menu", "file": "menu.json"}]})");
  gloam::testing::WriteFile(scenes / "menu.json", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Select", "components": [{"type": "GUIScripts::SelectGame"}]}]}]})");
  gloam::EngineOptions options;
  options.sceneDir = scenes.path();
  engine = std::make_unique<gloam::Engine>(std::move(options));
  engine->LoadScene("menu");
  Frame();
  // Called directly, since this reduced scene has no buttons.
  Selection().selectForest();
  EXPECT_FALSE(Selection().Loading());
  Frame();
  EXPECT_EQ(engine->activeScene().name(), "menu");
  EXPECT_TRUE(engine->log().Contains("no scene at build index 1"));
  engine->log().Clear();
  Selection().selectWinter();
  EXPECT_TRUE(engine->log().Contains("no scene at build index 2")) << "a failed load does not block the next press";
}

}  // namespace
