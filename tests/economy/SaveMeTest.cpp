/*
 * Follows the stock of save-mes from loading through gaining, spending and saving. A test puts a
 * count in the secure store, creates the component on an object and runs one engine step, so the
 * assertions see the component after it has loaded. StartSaveMe and AddEnergy change just the
 * count in memory and Save writes it back, so the two numbers are compared separately. The
 * player's Hp and isDead are static, and the recorder keeps the order in which the events were
 * raised.
 */
#include <gloamrest/economy/SaveMe.h>

#include <cstdint>
#include <limits>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using AI::PlayerController;
using GUIScripts::SaveMe;
using other::EventManager;

namespace {

class SaveMeStock : public ::testing::Test {
protected:
  // Statics outlive an engine, so a player left dead by one test would still be dead in the next
  // without the reset.
  void SetUp() override {
    matchtest::ResetMatchStatics();
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
  }
  // A save-me component after its first step, with `stored` in the store (none: absent).
  SaveMe& Make(std::optional<std::int32_t> stored) {
    // The value has to be stored before the component exists, since the count is expected to be
    // loaded by the end of the first step.
    if (stored) SecurePrefs::SetInt(keys::SaveMe, *stored);
    SaveMe* s = engine->CreateObject("Save Mgr").AddComponent<SaveMe>();
    engine->Step(0.02f);
    return *s;
  }
  // Both events go into one log, so a test can check their order as well as their presence.
  void Listen() {
    recorder.Listen(EventManager::SaveMeEvent, "SaveMe");
    recorder.Listen(EventManager::RecycleZombieEvent, "RecycleZombie");
  }

  std::unique_ptr<gloam::Engine> engine;
  matchtest::EventRecorder recorder;
};

TEST_F(SaveMeStock, LoadsTheStoredStockWhenCreated) {
  EXPECT_EQ(Make(std::nullopt).countSaveMe.GetValue(), 0);
  // Make reuses one object name, so the first object goes before the second is made on the same
  // engine.
  engine->Destroy(engine->Find("Save Mgr"));
  EXPECT_EQ(Make(3).countSaveMe.GetValue(), 3);
  EXPECT_FALSE(SecurePrefs::HasKey(keys::Hands)) << "loading writes nothing else";
}

TEST_F(SaveMeStock, SpendingOneRaisesSaveMeThenRecycleAndRevives) {
  SaveMe& s = Make(1);
  Listen();
  // Reviving sets Hp and does not add to it: -0.2 plus 1 would give 0.8, but 1.0 is expected.
  PlayerController::Hp = -0.2f;
  PlayerController::isDead = true;
  s.StartSaveMe();
  EXPECT_THAT(recorder.log, ElementsAre("SaveMe", "RecycleZombie"));
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  EXPECT_FALSE(PlayerController::isDead);
  EXPECT_EQ(s.countSaveMe.GetValue(), 0);
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 1) << "only Save writes";

  // The log still holds the two events of the first call. With the count now 0, a second call must
  // leave Hp at 0 and not take the count to -1.
  recorder.log.clear();
  PlayerController::Hp = 0;
  s.StartSaveMe();
  EXPECT_THAT(recorder.log, IsEmpty());
  EXPECT_FLOAT_EQ(PlayerController::Hp, 0.0f);
  EXPECT_EQ(s.countSaveMe.GetValue(), 0);

  s.Save();
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 0);
}

TEST_F(SaveMeStock, AnEmptyOrNegativeStockDoesNothing) {
  Listen();
  // A test for zero alone would let -2 through. The count must stay -2, neither spent to -3 nor
  // raised to 0.
  for (std::int32_t stored : {0, -2}) {
    SCOPED_TRACE(stored);
    SaveMe& s = Make(stored);
    PlayerController::Hp = 0;
    PlayerController::isDead = true;
    s.StartSaveMe();
    EXPECT_THAT(recorder.log, IsEmpty());
    EXPECT_TRUE(PlayerController::isDead);
    EXPECT_EQ(s.countSaveMe.GetValue(), stored);
    engine->Destroy(&s.gameObject());
  }
}

TEST_F(SaveMeStock, AddEnergyAddsOneWithoutSaving) {
  SaveMe& s = Make(2);
  s.AddEnergy();
  s.AddEnergy();
  EXPECT_EQ(s.countSaveMe.GetValue(), 4);
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 2);
  s.Save();
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 4);
}

TEST_F(SaveMeStock, AddEnergyNeverWrapsToANegativeStock) {
  SaveMe& s = Make(std::numeric_limits<std::int32_t>::max());
  // One more than 2147483647 does not fit the type, so the count stays where it is.
  s.AddEnergy();
  EXPECT_EQ(s.countSaveMe.GetValue(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(SaveMeStock, TheStockIsHeldMasked) {
  SaveMe& s = Make(5);
  // The plain count is the difference of the two fields: with an offset of 300, a stock of 5 is
  // held as 305.
  EXPECT_EQ(s.countSaveMe.value - s.countSaveMe.offset, 5);
  EXPECT_GE(s.countSaveMe.offset, -1000);
  EXPECT_LE(s.countSaveMe.offset, 999);
}

TEST_F(SaveMeStock, ButtonsReachTheThreeOperations) {
  // Two presses of Add take the count from 0 to 2, and Use spends one and stores 1. The order of
  // the calls under Use matters: with Save first, 2 would be stored.
  engine->LoadSceneFromText("buttons.json", R"({"objects": [
    {"name": "Save Mgr", "components": [{"type": "GUIScripts::SaveMe"}]},
    {"name": "Add", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Save Mgr", "component": "GUIScripts::SaveMe", "method": "AddEnergy"}]}}]},
    {"name": "Use", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Save Mgr", "component": "GUIScripts::SaveMe", "method": "StartSaveMe"},
      {"target": "Save Mgr", "component": "GUIScripts::SaveMe", "method": "Save"}]}}]}]})");
  engine->Step(0.02f);
  Listen();
  ASSERT_TRUE(engine->Press("Add"));
  ASSERT_TRUE(engine->Press("Add"));
  ASSERT_TRUE(engine->Press("Use"));
  EXPECT_THAT(recorder.log, ElementsAre("SaveMe", "RecycleZombie"));
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 1);
}

}  // namespace
