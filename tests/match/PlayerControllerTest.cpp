/*
 * Checks the player's health, the bar that shows it, and the hub events that restore it or turn
 * the camera. Health, the death flag and the bar pointer are statics, so a test can set or read
 * them without the component, whose start step resets them and whose subscriptions tie them to the
 * hub. Most tests load a scene with the player alone, change health through RemoveHp or by direct
 * assignment, raise an event and compare the static with the slider. The last ones cover a scene
 * without a bar, the player's destruction, the unloading of its scene and a missing camera field.
 */
#include <gloamrest/match/PlayerController.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/match/EventManager.h>
#include "match/MatchFixture.h"

using ::testing::HasSubstr;
using AI::PlayerController;
using matchtest::MatchTest;
using other::EventManager;

namespace {

// The player alone, with a bar whose range lets a negative value show.
constexpr const char* kPlayerScene = R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Animator"}]},
  {"name": "Player", "components": [{"type": "AI::PlayerController", "fields": {"animatorCamera": "Main Camera"}}]},
  {"name": "Canvas", "children": [
    {"name": "hpBar", "components": [{"type": "UI::Slider", "fields": {"minValue": -1, "maxValue": 1, "value": 1}}]}]}
]})";

// With no Canvas/hpBar to find, the start step has to leave the bar pointer null.
constexpr const char* kNoBarScene = R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Animator"}]},
  {"name": "Player", "components": [{"type": "AI::PlayerController", "fields": {"animatorCamera": "Main Camera"}}]}
]})";

class Player : public MatchTest {
protected:
  // Replaces the full match scene with the small one as the default, so nothing but the player
  // subscribes to the hub.
  void Load(const char* json = kPlayerScene) { LoadMatch(json); }
};

TEST_F(Player, StartResetsHealthAndFindsTheBarByName) {
  // Set after SetUp has reset the statics, so the values checked below can come just from loading
  // the scene.
  PlayerController::Hp = -0.4f;
  PlayerController::isDead = true;
  Load();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  EXPECT_FALSE(PlayerController::isDead);
  EXPECT_EQ(PlayerController::hpSlider, &bar());
}

struct DrainCase {
  const char* what;
  std::vector<float> counts;
  float expected;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// DrainCase. A failing case is then printed by its name instead of its bytes.
void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.what; }

class PlayerDrain : public Player, public ::testing::WithParamInterface<DrainCase> {};

// For belowZero, 1 - 0.5 - 1.0 gives -0.5, and the bar follows because its range starts at -1. A
// case that ends below -1 could not be checked against this bar.
TEST_P(PlayerDrain, RemoveHpSubtractsUnclampedAndShowsTheNewHealth) {
  Load();
  for (float count : GetParam().counts) PlayerController::RemoveHp(count);
  EXPECT_FLOAT_EQ(PlayerController::Hp, GetParam().expected);
  EXPECT_FLOAT_EQ(bar().value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerDrain,
                         ::testing::Values(DrainCase{"half", {0.5f}, 0.5f},
                                           DrainCase{"steps", {0.25f, 0.25f, 0.25f}, 0.25f},
                                           DrainCase{"belowZero", {0.5f, 1.0f}, -0.5f},
                                           DrainCase{"whileDead", {1.0f, 0.25f}, -0.25f}));

TEST_F(Player, ABossSettingHpToZeroLeavesTheBarUntilTheNextChange) {
  Load();
  PlayerController::RemoveHp(0.4f);
  // A direct assignment passes by RemoveHp, which is what writes to the bar, so the bar stays at 1
  // - 0.4 = 0.6. The next RemoveHp takes 0.1 from zero and shows -0.1.
  PlayerController::Hp = 0;
  EXPECT_FLOAT_EQ(bar().value(), 0.6f);
  PlayerController::RemoveHp(0.1f);
  EXPECT_FLOAT_EQ(bar().value(), -0.1f);
}

class PlayerRestore : public Player, public ::testing::WithParamInterface<const char*> {};

// Raises the one event whose name matches the parameter. A misspelt name would raise nothing, and
// the checks would fail with health still at 0.3.
TEST_P(PlayerRestore, RefillsExactlyAndClearsDeath) {
  Load();
  PlayerController::RemoveHp(0.7f);  // 0.3 left
  PlayerController::isDead = true;
  for (const matchtest::NamedEvent& e : matchtest::AllEvents())
    if (std::string(e.name) == GetParam()) e.raise();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  EXPECT_FLOAT_EQ(bar().value(), 1.0f);
  EXPECT_FALSE(PlayerController::isDead);
}

INSTANTIATE_TEST_SUITE_P(Events, PlayerRestore, ::testing::Values("SaveMe", "Again", "Heal"));

TEST_F(Player, RestoreWhileAliveKeepsItAliveWithAFullBar) {
  Load();
  PlayerController::RemoveHp(0.2f);
  PlayerController::Restore();
  EXPECT_FALSE(PlayerController::isDead);
  EXPECT_FLOAT_EQ(bar().value(), 1.0f);
}

TEST_F(Player, OtherEventsLeaveHealthAlone) {
  Load();
  PlayerController::RemoveHp(0.5f);
  EventManager::Hit();
  EventManager::RecycleZombie();
  // The player does listen to this event, for the camera, so it also shows that a subscribed
  // handler can leave health alone.
  EventManager::KillZombieTelekinesis();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 0.5f);
}

TEST_F(Player, TheCameraTurnsToTheTelekineticZombieWhileItHolds) {
  Load();
  EventManager::StartZombieTelekinesis();
  EXPECT_TRUE(camera().GetBool("MoveToZombieTelekinesis"));
  EventManager::KillZombieTelekinesis();
  EXPECT_FALSE(camera().GetBool("MoveToZombieTelekinesis"));
}

TEST_F(Player, WithoutABarHealthStillWorks) {
  PlayerController::hpSlider = nullptr;
  Load(kNoBarScene);
  EXPECT_EQ(PlayerController::hpSlider, nullptr);
  PlayerController::RemoveHp(0.75f);
  EXPECT_FLOAT_EQ(PlayerController::Hp, 0.25f);
  EventManager::Heal();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
}

TEST_F(Player, DestroyingItUnsubscribesAllFiveAndForgetsItsBar) {
  Load();
  // The five are SaveMe, Again and Heal, which restore health, and the start and kill of the
  // telekinetic zombie, which turn the camera.
  ASSERT_EQ(matchtest::TotalSubscriptions(), 5u);
  engine->Destroy(engine->Find("Player"));
  EXPECT_EQ(matchtest::TotalSubscriptions(), 0u);

  Load(kNoBarScene);  // the old bar's scene is gone
  engine->Destroy(engine->Find("Player"));
  // Loading set health back to 1, so this leaves 0.5. Heal then finds no subscriber, and health
  // stays there.
  PlayerController::RemoveHp(0.5f);
  EventManager::Heal();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 0.5f) << "nobody restores once the player is gone";
}

TEST_F(Player, UnloadingTheSceneForgetsTheBar) {
  Load();
  ASSERT_NE(PlayerController::hpSlider, nullptr);
  // Loading another scene takes the bar away with the old one, so the static pointer must be null
  // before health changes again.
  engine->LoadSceneFromText("empty.json", R"({"objects": []})");
  EXPECT_EQ(PlayerController::hpSlider, nullptr);
  PlayerController::RemoveHp(0.5f);  // must not reach the unloaded bar
  EXPECT_FLOAT_EQ(PlayerController::Hp, 0.5f);
}

TEST_F(Player, TheCameraControllerMustBeSet) {
  // The load itself must throw, before a frame runs, and the message has to name the field that is
  // not set.
  EXPECT_THAT(
      [&] { engine->LoadSceneFromText("p.json", R"({"objects": [{"name": "Player", "components": [{"type": "AI::PlayerController"}]}]})"); },
      ::testing::ThrowsMessage<gloam::SceneLoadError>(HasSubstr("animatorCamera")));
}

}  // namespace
