/*
 * Loads a scene holding a single LevelManager under various scene names and reads back the static
 * fields it sets. A table row stores its choices, puts the statics into a state that differs from
 * what it expects where that matters, loads the scene and compares. Loading is the moment the
 * stored values are read, so the engine comes first, then the stores, then the load. A separate
 * test keeps one engine across two loads to show that a value stored in between waits for the
 * second.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/LevelManager.h>

namespace {

using other::Level;
using other::LevelManager;

struct Stored {
  std::optional<int> mode = std::nullopt;
  // Works against its name: a stored 1 gives effects on, 0 and 2 both give off, and no record at
  // all counts as on.
  std::optional<int> effectsOff = std::nullopt;
  std::optional<int> shadows = std::nullopt;
  // The fifth character picks the energy: "111.0" gives Blue, "110.1" Red and "xyz?2" Black, so
  // what stands before it does not matter there.
  std::optional<std::string> energy = std::nullopt;  // secure
  // Puts a raw text under the hashed name in place of a record written by SecurePrefs.
  bool tamperedEnergy = false;
};

struct Expected {
  int mode;
  Level level;
  bool effects;
  bool shadows;
  std::string energy;
};

struct Case {
  const char* what;
  std::string scene;
  Stored stored;
  Expected expected;
};

// GoogleTest finds this by argument type and prints the row's description in failure messages
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class LevelManagerTable : public ::testing::TestWithParam<Case> {};

// The energy before the scene loads, to show which records leave it as it was.
constexpr const char* kEarlierEnergy = "Red";

TEST_P(LevelManagerTable, SetsTheContextFromTheSceneNameAndStoredChoices) {
  const Case& c = GetParam();
  gloam::Engine engine{gloam::EngineOptions{}};
  if (c.stored.mode) gloam::Prefs::SetInt(keys::Mode, *c.stored.mode);
  if (c.stored.effectsOff) gloam::Prefs::SetInt(keys::EffectsOff, *c.stored.effectsOff);
  if (c.stored.shadows) gloam::Prefs::SetInt(keys::Shadows, *c.stored.shadows);
  if (c.stored.energy) SecurePrefs::SetString(keys::Energy, *c.stored.energy);
  if (c.stored.tamperedEnergy) gloam::Prefs::SetString(SecurePrefs::HashedName(keys::Energy), "bm90IERFUw==");
  // The fields are static and outlive the engine, so what the previous row left must be
  // overwritten. Red differs from the default Blue, which separates "left as it was" from "fell
  // back to the default".
  LevelManager::nameEnergy = kEarlierEnergy;
  // Starting from the opposite value means that a load which does not write the flag fails the
  // row.
  LevelManager::effects = !c.expected.effects;
  LevelManager::shadows = !c.expected.shadows;

  engine.LoadSceneFromText("level.json", R"({"objects": [{"name": "Level", "components": [{"type": "other::LevelManager"}]}]})",
                           c.scene);

  EXPECT_EQ(LevelManager::mode, c.expected.mode);
  EXPECT_EQ(LevelManager::currentLevel, c.expected.level);
  EXPECT_EQ(LevelManager::effects, c.expected.effects);
  EXPECT_EQ(LevelManager::shadows, c.expected.shadows);
  EXPECT_EQ(LevelManager::nameEnergy, c.expected.energy);
}

// Length decides before the index does: "111." has four characters and reads as Blue, "111.12" has
// six and leaves the earlier Red, and "111.3" has the right length but an index outside the range,
// so Red stays too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelManagerTable,
    ::testing::Values(
        Case{"nothing stored", "game", {}, {0, Level::Forest, true, false, "Blue"}},
        Case{"bosses mode", "game", {.mode = 1}, {1, Level::Forest, true, false, "Blue"}},
        Case{"winter", "wintergame", {}, {0, Level::Winter, true, false, "Blue"}},
        Case{"sea is Water", "watergame", {}, {0, Level::Water, true, false, "Blue"}},
        Case{"case differs from game", "Game", {}, {0, Level::Forest, true, false, "Blue"}},
        Case{"case differs from wintergame", "WinterGame", {}, {0, Level::Forest, true, false, "Blue"}},
        Case{"other scene", "menu", {}, {0, Level::Forest, true, false, "Blue"}},
        Case{"effects stored off", "game", {.effectsOff = 0}, {0, Level::Forest, false, false, "Blue"}},
        Case{"effects stored on", "game", {.effectsOff = 1}, {0, Level::Forest, true, false, "Blue"}},
        Case{"effects stored 2", "game", {.effectsOff = 2}, {0, Level::Forest, false, false, "Blue"}},
        Case{"shadows on", "game", {.shadows = 1}, {0, Level::Forest, true, true, "Blue"}},
        Case{"shadows 2 is off", "game", {.shadows = 2}, {0, Level::Forest, true, false, "Blue"}},
        Case{"Red selected", "game", {.energy = "110.1"}, {0, Level::Forest, true, false, "Red"}},
        Case{"Black whatever the flags", "game", {.energy = "xyz?2"}, {0, Level::Forest, true, false, "Black"}},
        Case{"Blue selected", "game", {.energy = "111.0"}, {0, Level::Forest, true, false, "Blue"}},
        Case{"more after the index", "game", {.energy = "111.12"}, {0, Level::Forest, true, false, kEarlierEnergy}},
        Case{"four characters read as the default", "game", {.energy = "111."}, {0, Level::Forest, true, false, "Blue"}},
        Case{"index out of range", "game", {.energy = "111.3"}, {0, Level::Forest, true, false, kEarlierEnergy}},
        Case{"too short reads as the default", "game", {.energy = "11"}, {0, Level::Forest, true, false, "Blue"}},
        Case{"unreadable reads as the default", "game", {.tamperedEnergy = true},
             {0, Level::Forest, true, false, "Blue"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.what;
      // Test names may not hold spaces, so "sea is Water" becomes "sea_is_Water". The cast is
      // needed because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(LevelManager, ReadsNothingFromThePreferenceStoreOnItsOwnAfterSetUp) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadScene("wintergame");
  EXPECT_EQ(LevelManager::currentLevel, Level::Winter);
  gloam::Prefs::SetInt(keys::Mode, 1);  // a later choice waits for the next game scene
  // A whole frame passes with the new mode in the store, and the static still holds the 0 read at
  // the load.
  engine.Step(0.1f);
  EXPECT_EQ(LevelManager::mode, 0);
  engine.LoadScene("game");
  EXPECT_EQ(LevelManager::mode, 1);
  EXPECT_EQ(LevelManager::currentLevel, Level::Forest);
}

}  // namespace
