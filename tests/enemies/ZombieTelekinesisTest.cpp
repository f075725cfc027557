/*
 * Follows the telekinetic zombie through an appearance: the health drain from activation, the grab
 * trigger, a two-second death that restores health, and the dismissals that hide it at once. The
 * scene is loaded from text with the zombie inactive; Appear activates it and notes the time,
 * RunTo counts from that moment and Run from the current one. Health, the block and the hub's
 * events are static and outlive an engine, so the fixture resets or unsubscribes what it uses
 * around each test.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/enemies/ZombieTelekinesis.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>

namespace {

using AI::PlayerController;
using other::EventManager;

// The player component is left out on purpose: whatever restores health in a
// test comes from the telekinetic zombie itself.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [{"name": "hpBar", "components": [{"type": "UI::Slider", "fields": {"value": 1}}]}]},
  {"name": "ZombieTelekinesis", "tag": "ZombieTelekinesis", "active": false,
   "components": [{"type": "Animator"},
                  {"type": "AI::ZombieTelekinesis::ZombieTelekinesis", "fields": {"particles": ["./Glow", "./Sparks"]}}],
   "children": [{"name": "Glow"}, {"name": "Sparks"}]}
]})";

// Counts deaths through a method bound to this object. The static event refers to the object, so
// it must be unsubscribed before the fixture that owns it goes away.
struct DeathCount {
  int raised = 0;
  void Raised() { ++raised; }
};

class ZombieTelekinesisTest : public ::testing::Test {
protected:
  void SetUp() override {
    EventManager::isAllBlock = false;
    PlayerController::Hp = 1;
    PlayerController::isDead = false;
    other::LevelManager::effects = true;
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    engine->LoadSceneFromText("telekinesis.json", kScene);
    // Points into the scene owned by the engine, so it is valid only while the engine lives;
    // TearDown clears it after the engine is gone.
    PlayerController::hpSlider = engine->Find("Canvas/hpBar")->GetComponent<gloam::ui::Slider>();
    EventManager::DeathEvent.Subscribe(other::Callback::Bind(&deaths, &DeathCount::Raised));
    engine->Step(kFrame);
  }
  void TearDown() override {
    // Built again from the same object and method as in SetUp, which is what identifies the
    // subscription to remove.
    EventManager::DeathEvent.Unsubscribe(other::Callback::Bind(&deaths, &DeathCount::Raised));
    engine.reset();
    PlayerController::hpSlider = nullptr;
  }

  gloam::SceneObject& Zombie() { return *engine->Find("ZombieTelekinesis"); }
  gloam::Animator& Anim() { return *Zombie().GetComponent<gloam::Animator>(); }
  float Bar() { return PlayerController::hpSlider->value(); }
  // Activates it as its spawner does; `since` then counts game time from here.
  void Appear() {
    Zombie().SetActive(true);
    since = engine->time();
  }
  // Steps of 1/60 s are not exact in binary, so the sum can end a hair below the target. The small
  // tolerance keeps that from costing an extra frame.
  void RunTo(double seconds) {
    while (engine->time() - since < seconds - 1e-6) engine->Step(kFrame);
  }
  void Run(double seconds) {
    const double end = engine->time() + seconds;
    while (engine->time() < end - 1e-6) engine->Step(kFrame);
  }

  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<gloam::Engine> engine;
  DeathCount deaths;
  double since = 0;
};

TEST_F(ZombieTelekinesisTest, LeftAloneTheGrabEmptiesFullHealthInAbout14SecondsAndKillsOnce) {
  Appear();
  while (PlayerController::Hp > 0 && engine->time() - since < 20) engine->Step(kFrame);
  // The drain is 0.07 per second, so full health lasts 1 / 0.07, about 14.3 s. The limit of 20 s
  // above only keeps the loop from running on if the drain fails.
  EXPECT_NEAR(engine->time() - since, 1 / 0.07, 2 * kFrame);
  EXPECT_EQ(deaths.raised, 0) << "death comes on the attack step after health is gone";
  engine->Step(kFrame);
  EXPECT_EQ(deaths.raised, 1);
  EXPECT_TRUE(PlayerController::isDead);
  Run(3);
  EXPECT_EQ(deaths.raised, 1) << "further Death calls are ignored by the hub";
  EXPECT_TRUE(Zombie().activeSelf()) << "it stays until an again or a save-me";
}

TEST_F(ZombieTelekinesisTest, TheDrainStartsAtActivationBeforeTheHold) {
  Appear();
  RunTo(0.4);
  EXPECT_FALSE(EventManager::isAllBlock);
  // After 0.4 s the drain has taken 0.028, which leaves 0.972; the tolerance allows two frames of
  // drain.
  EXPECT_NEAR(PlayerController::Hp, 1 - 0.07f * 0.4f, 0.07f * 2 * kFrame);
  EXPECT_FLOAT_EQ(Bar(), PlayerController::Hp);
}

TEST_F(ZombieTelekinesisTest, TheGrabTriggerFollowsHalfASecondAfterActivation) {
  // Leaves a stale trigger behind, so that its reset can be seen. The check after Appear runs
  // without a step, which places the reset in the activation itself.
  Anim().SetTrigger("Die");
  Appear();
  EXPECT_FALSE(Anim().IsTriggerSet("Die")) << "reset inside the activation";
  RunTo(0.45);
  EXPECT_FALSE(Anim().IsTriggerSet("Grab"));
  RunTo(0.55);
  EXPECT_TRUE(Anim().IsTriggerSet("Grab"));
}

class ZombieTelekinesisKill : public ZombieTelekinesisTest, public ::testing::WithParamInterface<float> {};

TEST_P(ZombieTelekinesisKill, DiesForTwoSecondsThenRestoresFullHealth) {
  Appear();
  RunTo(1);
  // Set by hand, since this scene has no spawner to announce the grab.
  EventManager::isAllBlock = true;
  // Brings health to the parameter however much has drained so far. After one second about 0.93 is
  // left, so for 0.95 the amount removed is negative.
  PlayerController::RemoveHp(PlayerController::Hp - GetParam());
  EventManager::KillZombieTelekinesis();
  EXPECT_TRUE(Anim().IsTriggerSet("Die"));
  EXPECT_FALSE(Anim().IsTriggerSet("Grab"));
  const float atKill = PlayerController::Hp;
  // The kill comes at 1 s and the death lasts two, so 2.9 and 3.05 lie just before and just after
  // its end.
  RunTo(2.9);
  EXPECT_TRUE(Zombie().activeSelf());
  EXPECT_LT(PlayerController::Hp, atKill) << "the drain goes on while it dies";
  RunTo(3.05);
  EXPECT_FALSE(Zombie().activeSelf());
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1);
  EXPECT_FLOAT_EQ(Bar(), 1);
  EXPECT_FALSE(PlayerController::isDead);
  EXPECT_EQ(deaths.raised, 0);
}

// Even the lowest value outlasts the dying: two seconds of drain take 0.14 from 0.2, so no death
// interferes with the restore.
INSTANTIATE_TEST_SUITE_P(HealthAtTheKill, ZombieTelekinesisKill, ::testing::Values(0.95f, 0.5f, 0.2f));

TEST_F(ZombieTelekinesisTest, ADeathDuringItsDeathIsNotUndoneByItsRestore) {
  Appear();
  RunTo(1);
  // The remaining 0.05 runs out near 1.7 s, after the kill at 1 s and before the restore due at 3
  // s.
  PlayerController::RemoveHp(PlayerController::Hp - 0.05f);  // about 0.7 s of drain left
  EventManager::KillZombieTelekinesis();
  RunTo(2.0);
  EXPECT_EQ(deaths.raised, 1);
  RunTo(3.05);
  EXPECT_FALSE(Zombie().activeSelf());
  EXPECT_TRUE(PlayerController::isDead) << "the end-of-life flow is under way; no silent revive";
  EXPECT_LE(PlayerController::Hp, 0);
  EXPECT_LT(Bar(), 1);
}

TEST_F(ZombieTelekinesisTest, APlayerDeadBeforeTheKillStaysDead) {
  Appear();
  // Health is at most 1, so this leaves nothing; the death itself is raised on the step that
  // follows.
  PlayerController::RemoveHp(1);
  engine->Step(kFrame);
  ASSERT_EQ(deaths.raised, 1);
  EventManager::KillZombieTelekinesis();  // taps still count on the death screen
  Run(2.05);
  EXPECT_FALSE(Zombie().activeSelf());
  EXPECT_TRUE(PlayerController::isDead);
}

// A named hub call, so that both ways of dismissing the zombie go through the same tests.
struct Dismissal {
  const char* name;
  void (*raise)();
};

class ZombieTelekinesisDismissal : public ZombieTelekinesisTest, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(ZombieTelekinesisDismissal, WhileHoldingClearsTheBlockAndHidesItWithoutRestoreOrDie) {
  Appear();
  RunTo(1);
  EventManager::isAllBlock = true;
  const float hp = PlayerController::Hp;
  GetParam().raise();
  EXPECT_FALSE(EventManager::isAllBlock);
  EXPECT_FALSE(Zombie().activeSelf());
  EXPECT_FALSE(Anim().IsTriggerSet("Die"));
  Run(3);
  EXPECT_FLOAT_EQ(PlayerController::Hp, hp) << "no drain once hidden, and no restore from it";
}

TEST_P(ZombieTelekinesisDismissal, WhileDyingEndsTheDeathWithoutRestore) {
  Appear();
  RunTo(1);
  EventManager::KillZombieTelekinesis();
  // Halfway through the death, which began at 1 s and would restore health at 3 s. The three
  // seconds run after the dismissal pass that moment, so a restore that survived would show.
  RunTo(2);
  const float hp = PlayerController::Hp;
  GetParam().raise();
  EXPECT_FALSE(Zombie().activeSelf());
  Run(3);
  EXPECT_FLOAT_EQ(PlayerController::Hp, hp);
}

TEST_P(ZombieTelekinesisDismissal, WhileInactiveOnlyClearsTheBlock) {
  Appear();
  engine->Step(kFrame);  // its first step subscribes
  Zombie().SetActive(false);
  // Set while the zombie is inactive: its subscription from the first step stays in force, so the
  // event still reaches it and lifts the block.
  EventManager::isAllBlock = true;
  GetParam().raise();
  EXPECT_FALSE(EventManager::isAllBlock);
  EXPECT_FALSE(Zombie().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(AgainAndSaveMe, ZombieTelekinesisDismissal,
                         ::testing::Values(Dismissal{"Again", &EventManager::Again},
                                           Dismissal{"SaveMe", &EventManager::SaveMe}),
                         [](const auto& info) { return std::string(info.param.name); });

class ZombieTelekinesisEffects : public ZombieTelekinesisTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ZombieTelekinesisEffects, ParticlesFollowTheEffectsSettingInEveryAppearance) {
  other::LevelManager::effects = GetParam();
  for (int appearance = 0; appearance < 2; ++appearance) {
    Appear();
    engine->Step(kFrame);
    EXPECT_EQ(engine->Find("ZombieTelekinesis/Glow")->activeInHierarchy(), GetParam()) << appearance;
    EXPECT_EQ(engine->Find("ZombieTelekinesis/Sparks")->activeInHierarchy(), GetParam()) << appearance;
    // Hides the zombie, so that the second round is a real new activation and not a repeat on an
    // active object.
    EventManager::Again();
  }
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, ZombieTelekinesisEffects, ::testing::Bool());

TEST_F(ZombieTelekinesisTest, ALaterAppearanceGrabsAfresh) {
  Appear();
  RunTo(1);
  EventManager::KillZombieTelekinesis();
  RunTo(3.05);
  ASSERT_FALSE(Zombie().activeSelf());
  // The trigger is still set from the kill, which gives the reset in the next appearance something
  // to clear.
  ASSERT_TRUE(Anim().IsTriggerSet("Die"));
  Appear();
  EXPECT_FALSE(Anim().IsTriggerSet("Die"));
  RunTo(0.55);
  EXPECT_TRUE(Anim().IsTriggerSet("Grab"));
}

TEST_F(ZombieTelekinesisTest, AKillWhileHiddenDoesNothing) {
  Appear();
  engine->Step(kFrame);
  EventManager::Again();
  // Lowers health first, because a wrong restore could not be told from full health.
  PlayerController::RemoveHp(0.5f);
  const float hp = PlayerController::Hp;
  EventManager::KillZombieTelekinesis();
  Run(3);
  EXPECT_FALSE(Zombie().activeSelf());
  EXPECT_FLOAT_EQ(PlayerController::Hp, hp) << "no death runs, so no restore";
  EXPECT_FALSE(engine->log().Contains("not started")) << "no routine start is tried on the inactive object";
}

TEST_F(ZombieTelekinesisTest, UnsubscribesWhenDestroyed) {
  Appear();
  engine->Step(kFrame);
  // Sizes are taken after the step that subscribes and compared by difference, since other
  // listeners may share these static events.
  const std::size_t kill = EventManager::KillZombieTelekinesisEvent.size();
  const std::size_t again = EventManager::AgainEvent.size();
  const std::size_t saveMe = EventManager::SaveMeEvent.size();
  engine->Destroy(&Zombie());
  EXPECT_EQ(EventManager::KillZombieTelekinesisEvent.size(), kill - 1);
  EXPECT_EQ(EventManager::AgainEvent.size(), again - 1);
  EXPECT_EQ(EventManager::SaveMeEvent.size(), saveMe - 1);
}

TEST(ZombieTelekinesisSceneData, NeedsAnAnimatorOnItsObject) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // The load itself must fail, although the object is inactive and would not run.
  EXPECT_THROW(engine.LoadSceneFromText("telekinesis.json", R"({"objects": [
    {"name": "ZombieTelekinesis", "active": false,
     "components": [{"type": "AI::ZombieTelekinesis::ZombieTelekinesis"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
