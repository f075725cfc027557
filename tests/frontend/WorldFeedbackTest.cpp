/*
 * Plays short stretches of a match and reads what the feedback tells after each frame. A test
 * makes something happen through the engine, by an order on a zombie, a mouse press or an animator
 * trigger, and a step then runs the engine first and the feedback after it. Happenings and cues
 * belong to that one frame and must be read before the next step, while pop-ups, the hands' move
 * and the trail live on over several frames.
 */
#include "WorldFeedback.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include <gloamrest/combat/Controls.h>
#include <gloamrest/economy/Coins.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/match/EventManager.h>

namespace gloamrest::frontend {
namespace {

using Kind = Happening::Kind;

// A forest match with its spawners off: only the zombies a test brings in.
class WorldFeedbackTest : public ::testing::Test {
protected:
  // Brings the match to a quiet first frame. The spawners are switched off before the first step,
  // so none of them gets a frame to act in.
  void Start(std::optional<int> effectsStored = std::nullopt) {
    if (effectsStored) gloam::Prefs::SetInt(keys::EffectsOff, *effectsStored);
    engine.LoadScene("game");
    for (const char* spawner : {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight", "Telekinesis Spawner"})
      engine.Find(spawner)->SetActive(false);
    Step();
  }
  void Step() {
    engine.Step(kFrame);
    feedback.AfterStep(engine);
  }
  // The object stands at the hands' x with aheadBy as its z in the world, turned half round. One
  // step follows, so the feedback has already seen it before the test does anything to it.
  gloam::SceneObject* Bring(const char* templateName, float aheadBy) {
    const float ahead = engine.Find("Hands")->transform().position().x;
    gloam::SceneObject* z = engine.pool().Spawn(*engine.activeScene().FindTemplate(templateName), {ahead, 0, aheadBy},
                                                gloam::Quaternion::Euler(0, 180, 0));
    Step();
    return z;
  }
  int Count(Kind kind) const {
    const auto& h = feedback.happenings();
    return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const Happening& x) { return x.kind == kind; }));
  }
  // The pointer leads into the list of the current frame, so use it before the next step. It is
  // null when nothing of that kind happened, which is why the tests assert the count first.
  const Happening* First(Kind kind) const {
    for (const Happening& h : feedback.happenings())
      if (h.kind == kind) return &h;
    return nullptr;
  }
  bool Cued(SoundCue cue) const {
    return std::find(feedback.cues().begin(), feedback.cues().end(), cue) != feedback.cues().end();
  }

  static constexpr float kFrame = 1.0f / 64;
  gloam::Engine engine{gloam::EngineOptions{}};
  WorldFeedback feedback;
};

TEST_F(WorldFeedbackTest, AKnockIsToldOnTheFrameOfItsOrderAndItsKillWhereTheZombieLanded) {
  Start();
  gloam::SceneObject* z = Bring("ZombieUsual", 12);
  for (int i = 0; i < 30; ++i) {
    Step();
    ASSERT_TRUE(feedback.happenings().empty()) << "nothing happens to a zombie walking in";
    ASSERT_TRUE(feedback.cues().empty());
  }
  const gloam::Vector3 before = z->transform().position();
  // The order is set straight on the zombie, so no swipe is involved and the happenings of this
  // frame come from the order alone.
  z->GetComponent<AI::Zombie>()->Right = true;
  Step();
  ASSERT_EQ(Count(Kind::Knock), 1);
  const Happening& knock = *First(Kind::Knock);
  EXPECT_EQ(knock.amount, 1) << "to the right";
  EXPECT_FALSE(knock.onScreen);
  EXPECT_NEAR(knock.at.x, before.x, 1.0f);
  EXPECT_NEAR(knock.at.z, before.z, 0.1f);
  EXPECT_TRUE(Cued(SoundCue::Knock));
  const double orderedAt = engine.time();

  int kills = 0;
  double killedAt = 0;
  gloam::Vector3 killedWhere{};
  // The kill is due at 3 seconds; the 1.5 seconds after it are there to catch a second one.
  while (engine.time() < orderedAt + 4.5) {
    Step();
    EXPECT_EQ(Count(Kind::Knock), 0) << "a knock is told once";
    if (const Happening* kill = First(Kind::Kill)) {
      // Adds the whole count and not just 1, so a kill told twice within one frame fails the check
      // as well.
      kills += Count(Kind::Kill);
      killedAt = engine.time();
      killedWhere = kill->at;
      EXPECT_TRUE(Cued(SoundCue::Kill));
      ASSERT_EQ(feedback.popUps().live().size(), 1u);
      EXPECT_EQ(feedback.popUps().live()[0].text, "kill");
    }
  }
  EXPECT_EQ(kills, 1);
  EXPECT_NEAR(killedAt - orderedAt, 3.0, 2 * kFrame) << "the kill is counted three seconds after the order";
  // The kill has to carry the place by the wall and not the one where the order was given, since
  // that is where its word pops up.
  EXPECT_GE(killedWhere.x, AI::Zombie::kForestRightBorder - 0.01f) << "where it hit the right wall";
}

TEST_F(WorldFeedbackTest, ABossFallIsToldAndPopsUpAndAnyPrizeShowsItsAmount) {
  ::SecurePrefs::SetInt(keys::Coins, 40);
  Start();
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_EQ(Count(Kind::CoinPrize), 0) << "the stored balance loading is no prize";
  }
  gloam::SceneObject* boss = Bring("ZombieBoss", 12);
  boss->GetComponent<AI::Zombie>()->Down = true;
  Step();
  ASSERT_EQ(Count(Kind::BossFall), 1);
  EXPECT_EQ(Count(Kind::Knock), 0) << "a boss is felled, not knocked";
  EXPECT_TRUE(Cued(SoundCue::Knock));
  ASSERT_EQ(feedback.popUps().live().size(), 1u);
  EXPECT_EQ(feedback.popUps().live()[0].text, "boss down");

  auto* coins = engine.Find("Coins")->GetComponent<GUIScripts::Coins>();
  const int before = coins->getCoins();
  coins->GiveCoins();  // what a felled boss pays
  Step();
  ASSERT_EQ(Count(Kind::CoinPrize), 1);
  // The prize is worked out from the balance, so the check holds for whatever amount is paid, with
  // the wording for 1 chosen below.
  const int paid = coins->getCoins() - before;
  EXPECT_EQ(First(Kind::CoinPrize)->amount, paid);
  EXPECT_TRUE(Cued(SoundCue::Coin));
  // The newest pop-up is the last in the list; the boss's own word may still be alive before it.
  EXPECT_EQ(feedback.popUps().live().back().text, "+" + std::to_string(paid) + (paid == 1 ? " coin" : " coins"));
  coins->Remove(3);
  Step();
  EXPECT_EQ(Count(Kind::CoinPrize), 0) << "spending is no prize";
}

TEST_F(WorldFeedbackTest, EveryBiteIsToldItsSoundAndJoltAreSpacedAndTheJoltFollowsTheStoredEffects) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    bool shakes;
  };
  // The stored value reads the other way round from its key: 1 leaves the jolts on and 0 turns
  // them off. With nothing stored they are on.
  for (const Case c : {Case{"effects never stored", std::nullopt, true}, Case{"effects on", 1, true},
                       Case{"effects off", 0, false}}) {
    SCOPED_TRACE(c.what);
    // Each row has an engine and a feedback of its own, so the setting is in place before its
    // scene loads and no jolt or sound spacing is left from the row before.
    gloam::Engine fresh{gloam::EngineOptions{}};
    WorldFeedback watch;
    if (c.stored) gloam::Prefs::SetInt(keys::EffectsOff, *c.stored);
    fresh.LoadScene("game");
    for (const char* spawner : {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight", "Telekinesis Spawner"})
      fresh.Find(spawner)->SetActive(false);
    fresh.Step(kFrame);
    watch.AfterStep(fresh);
    // A zombie within reach of the hands bites every frame: half a second of it.
    const gloam::Vector3 hands = fresh.Find("Hands")->transform().position();
    fresh.pool().Spawn(*fresh.activeScene().FindTemplate("ZombieUsual"), {hands.x, 0, hands.z + 1.5f},
                       gloam::Quaternion::Euler(0, 180, 0));
    int told = 0;
    int heard = 0;
    bool jolted = false;
    // 32 frames of 1/64 second are half a second.
    for (int i = 0; i < 32; ++i) {
      fresh.Step(kFrame);
      watch.AfterStep(fresh);
      for (const Happening& h : watch.happenings()) told += h.kind == Kind::HitTaken;
      for (SoundCue cue : watch.cues()) heard += cue == SoundCue::HitTaken;
      const gloam::Vector2 s = watch.shake();
      jolted = jolted || s.x != 0 || s.y != 0;
    }
    // Two of the 32 frames may pass without a bite.
    EXPECT_GE(told, 30) << "a bite a frame";
    // With sounds 0.4 seconds apart the third would be due at 0.8, after the loop has ended.
    EXPECT_EQ(heard, 2) << "at the first bite and 0.4 s on";
    EXPECT_EQ(jolted, c.shakes);
  }
}

TEST_F(WorldFeedbackTest, ATapOnABossOrAPickupPunchesASwipeIsToldWhereItEndedAndATapIsNoSwipe) {
  Start();
  // A click as the player gives it: press, then release a frame later.
  auto tap = [&](gloam::Vector3 world) {
    // The point comes out in the pixels the mouse input takes, counted from the bottom. The tap
    // lasts two steps and the lists hold only the second, so what the tests below count must be
    // told on the release.
    const gloam::Vector3 s = engine.mainCamera()->WorldToScreenPoint(world);
    engine.input().PressMouse(s.x, s.y);
    Step();
    engine.input().ReleaseMouse(s.x, s.y);
    Step();
  };
  gloam::SceneObject* boss = Bring("ZombieBoss", 12);
  const gloam::Vector3 bossAt = boss->transform().position();
  tap(bossAt + gloam::Vector3{0, 1.75f, 0});
  ASSERT_EQ(Count(Kind::BossTap), 1);
  EXPECT_NEAR(First(Kind::BossTap)->at.z, boss->transform().position().z, 0.2f) << "told at the boss";
  EXPECT_TRUE(Cued(SoundCue::BossTap));
  EXPECT_EQ(feedback.handsMove(), HandsMove::Punch);
  // Twenty frames are about 0.31 seconds, which has to be longer than a punch.
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(feedback.handsMove(), HandsMove::Rest) << "back at rest once the punch is over";
  // Takes the boss out of the match, so the taps and swipes that follow cannot land on it.
  boss->SetActive(false);

  const float ahead = engine.Find("Hands")->transform().position().x;
  gloam::SceneObject* pickup = engine.pool().Spawn(*engine.activeScene().FindTemplate("HpItem"), {ahead, 0.5f, 5},
                                                    gloam::Quaternion::identity());
  Step();
  const gloam::Vector3 pickupAt = pickup->transform().position();
  tap(pickupAt + gloam::Vector3{0, 0.5f, 0});
  ASSERT_EQ(Count(Kind::Pickup), 1);
  EXPECT_NEAR(First(Kind::Pickup)->at.x, pickupAt.x, 0.01f) << "told where the pickup was";
  EXPECT_TRUE(Cued(SoundCue::Pickup));
  EXPECT_EQ(feedback.handsMove(), HandsMove::Punch);

  const float h = static_cast<float>(engine.screenHeight());
  engine.input().PressMouse(300, 100);
  Step();
  engine.input().MoveMouse(500, 100);
  Step();
  engine.input().ReleaseMouse(700, 100);
  Step();
  ASSERT_EQ(Count(Kind::Swipe), 1);
  const Happening& swipe = *First(Kind::Swipe);
  EXPECT_TRUE(swipe.onScreen);
  EXPECT_FLOAT_EQ(swipe.at.x, 700);
  EXPECT_FLOAT_EQ(swipe.at.y, h - 100) << "window pixels from the top";
  EXPECT_TRUE(Cued(SoundCue::Swipe));
  EXPECT_FALSE(feedback.trail().points().empty());

  engine.input().PressMouse(300, 100);
  Step();
  // Two pixels of travel between press and release still count as a tap.
  engine.input().ReleaseMouse(302, 100);
  Step();
  EXPECT_EQ(Count(Kind::Swipe), 0) << "a tap";
}

TEST_F(WorldFeedbackTest, TheHandsSwingOnEachOfTheirTriggersTheSameOneTwiceToo) {
  Start();
  auto* hands = engine.Find("Hands")->GetComponent<gloam::Animator>();
  struct Case {
    const char* trigger;
    HandsMove move;
  };
  // Right stands twice in a row: the second swing must be noticed although the trigger's name has
  // not changed.
  for (const Case c : {Case{"Right", HandsMove::SwingRight}, Case{"Right", HandsMove::SwingRight},
                       Case{"Left", HandsMove::SwingLeft}, Case{"Down", HandsMove::SwingDown},
                       Case{"All", HandsMove::Sweep}}) {
    hands->SetTrigger(c.trigger);
    Step();
    EXPECT_EQ(feedback.handsMove(), c.move) << c.trigger;
    // Less than one and a half frames old, so the move began with this step and is not an earlier
    // one still running.
    EXPECT_LT(feedback.handsSeconds(), 1.5f * kFrame) << c.trigger;
    while (feedback.handsMove() != HandsMove::Rest && feedback.handsSeconds() < 1) Step();
    // The loop above gives up once a move has lasted a second, so a move that does not end fails
    // here instead of hanging the test.
    EXPECT_EQ(feedback.handsMove(), HandsMove::Rest) << c.trigger << " ends";
  }
  // A bool may share its name with a trigger, and setting it must not swing the hands.
  hands->SetBool("Right", true);  // not a trigger
  Step();
  EXPECT_EQ(feedback.handsMove(), HandsMove::Rest);
}

TEST_F(WorldFeedbackTest, MotionLengthsAreTheScenesClipsWhereItHasThem) {
  Start();
  EXPECT_FLOAT_EQ(feedback.lengths().walk, engine.activeScene().assets().animationClips.Find("zombieWalk")->length);
  // The new scene covers the three cases: a walk with a length, a swing whose length is 0, and a
  // dance that is not there at all.
  engine.LoadSceneFromText("clips.json", R"({"assets": {"animations": [{"name": "zombieWalk", "length": 1.7},
                                                                         {"name": "handsSwing", "length": 0}]}})");
  Step();
  EXPECT_FLOAT_EQ(feedback.lengths().walk, 1.7f);
  // A freshly made MotionLengths holds the defaults. Comparing with it also shows that no length
  // from the game scene loaded before is kept.
  EXPECT_FLOAT_EQ(feedback.lengths().swing, MotionLengths{}.swing) << "a clip without a length leaves the default";
  EXPECT_FLOAT_EQ(feedback.lengths().dance, MotionLengths{}.dance);
  EXPECT_TRUE(feedback.happenings().empty()) << "a scene without a match tells nothing";
}

}  // namespace
}  // namespace gloamrest::frontend
