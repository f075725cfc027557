/*
 * Steps jumping, plain and boss zombies through simulated time and checks where they are, whether
 * they can be picked and when their deaths count. A test takes a template from the cached getters
 * of ZombieVariants, spawns from it, gives orders through EventManager's static calls or on the
 * zombie itself, and advances the engine in ticks of kDt. Checks on triggers, particles and
 * movement follow a step, because that is when an order shows. Results come from the scene
 * object's components and from the fixture's record of events, whose order and times matter too.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/enemies/ZombieBoss.h>
#include <gloamrest/enemies/ZombieJump.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include "enemies/ArenaFixture.h"

using AI::ZombieJump;
using enemiestest::Arena;
using other::EventManager;

namespace {

// A power of two, so floating point holds it and sums such as 96 ticks = 1.5 s without rounding.
// The exact comparison of kill times below depends on this; 1/60 would round.
constexpr float kDt = 1.0f / 64;

class ZombieVariants : public Arena {
protected:
  // Builds the template for a side on first use and returns the same one afterwards. The reuse
  // tests spawn twice and expect the same object back, so both calls must name one template.
  const gloam::Template& Jumper(ZombieJump::Side side) {
    // A reference to the member pointer, so that the assignment below fills the cache and not a
    // local copy.
    const gloam::Template*& t = side == ZombieJump::Side::left ? leftJumper : rightJumper;
    if (!t) {
      // The setup captures side by value, which keeps it valid however long after this call it
      // runs.
      t = &ZombieTemplate<ZombieJump>(side == ZombieJump::Side::left ? "ZombieJumpLeft" : "ZombieJumpRight",
                                      side == ZombieJump::Side::left ? "ZombieJump" : "ZombieJumpRight", {},
                                      [side](ZombieJump& j) { j.currentSide = side; });
    }
    return *t;
  }
  const gloam::Template& Boss() {
    // An agent speed of 0 keeps the boss where it spawned, so a test can read an unchanged x of 25
    // as "not flung".
    if (!boss) boss = &ZombieTemplate<AI::ZombieBoss>("ZombieBoss", "ZombieBoss", {.agentSpeed = 0});
    return *boss;
  }
  const gloam::Template& Plain() {
    if (!plain) plain = &ZombieTemplate<AI::ZombieUsual>("ZombieUsual", "Zombie", {.agentSpeed = 0});
    return *plain;
  }
  static bool Pickable(gloam::SceneObject* z) { return z->GetComponent<gloam::CapsuleCollider>()->enabled(); }
  // For a jumper the agent is off from spawn to touchdown, so this doubles as the test for having
  // landed.
  static bool Walking(gloam::SceneObject* z) { return z->GetComponent<gloam::NavMeshAgent>()->enabled(); }
  static AI::Zombie& Of(gloam::SceneObject* z) { return *z->GetComponent<AI::Zombie>(); }

  const gloam::Template* leftJumper = nullptr;
  const gloam::Template* rightJumper = nullptr;
  const gloam::Template* boss = nullptr;
  const gloam::Template* plain = nullptr;
};

// --- the jump ---------------------------------------------------------------------

struct JumpCase {
  const char* what;
  ZombieJump::Side side;
  gloam::Vector3 start;
  float riseSeconds;
  gloam::Vector3 peak;
  // Matches the direction of the rise: a left jumper drifts on towards +x, a right one towards -x,
  // but at 2 units a second and not 15.
  float fallDirection;  // sign of x while falling
};
// GoogleTest finds this by overload and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.what; }

class ZombieJumpPath : public ZombieVariants, public ::testing::WithParamInterface<JumpCase> {};

// Sorts each airborne tick into rise or fall by comparing heights, checks the speed of that phase,
// then compares the tick counts with the expected durations. From x = 10, 0.7 s of rise at 15
// across and 5 up gives the peak (20.5, 3.5).
TEST_P(ZombieJumpPath, RisesAcrossTheWallLineFallsIntoTheArenaAndOnlyThenWalks) {
  const JumpCase& c = GetParam();
  gloam::SceneObject* z = Spawn(Jumper(c.side), c.start);
  const float riseX = (c.side == ZombieJump::Side::left ? 15.0f : -15.0f) * kDt;

  int risingTicks = 0;
  int fallingTicks = 0;
  gloam::Vector3 peak{};
  gloam::Vector3 last = z->transform().position();
  // 200 ticks are 3.125 s, far more than the longest case needs; a jumper that never lands leaves
  // the loop and fails the check after it.
  for (int i = 0; i < 200; ++i) {
    engine->Step(kDt);
    // Leaves before the touchdown tick is measured, so fallingTicks can be one short; the duration
    // check allows for one tick.
    if (Walking(z)) break;
    const gloam::Vector3 p = z->transform().position();
    EXPECT_FALSE(Pickable(z)) << "no picks in the air";
    EXPECT_FLOAT_EQ(p.z, c.start.z);
    if (p.y > last.y) {
      EXPECT_EQ(fallingTicks, 0) << "no rise after the fall began";
      EXPECT_NEAR(p.x - last.x, riseX, 1e-4);
      EXPECT_NEAR(p.y - last.y, 5 * kDt, 1e-4);
      ++risingTicks;
      peak = p;
    } else {
      // A tick at unchanged height also ends up here and fails the fall speed, so hovering at the
      // peak is not accepted.
      EXPECT_NEAR(p.x - last.x, c.fallDirection * 2 * kDt, 1e-4);
      EXPECT_NEAR(p.y - last.y, -15 * kDt, 1e-4);
      ++fallingTicks;
    }
    last = p;
  }
  ASSERT_TRUE(Walking(z)) << "it lands";
  EXPECT_NEAR(risingTicks * kDt, c.riseSeconds, kDt);
  // The rise is cut into whole ticks, so the peak may miss the ideal point by one tick of travel:
  // 15 / 64, about 0.23, in x.
  EXPECT_NEAR(peak.x, c.peak.x, std::fabs(riseX));
  EXPECT_NEAR(peak.y, c.peak.y, 5 * kDt);
  if (c.side == ZombieJump::Side::left)
    EXPECT_GE(peak.x, ZombieJump::kLeftWallLine);
  else
    EXPECT_LE(peak.x, ZombieJump::kRightWallLine);
  // The fall ends at height 0.1, not 0: from 3.5 it takes 3.4 / 15, about 0.23 s.
  EXPECT_NEAR(fallingTicks * kDt, (peak.y - 0.1f) / 15, kDt);
  const gloam::Vector3 landed = z->transform().position();
  EXPECT_LE(landed.y, 0.1f);
  // The last tick may overshoot the landing height, but by less than one tick of fall.
  EXPECT_GT(landed.y, 0.1f - 15 * kDt);
  EXPECT_TRUE(Pickable(z));
  EXPECT_EQ(z->GetComponent<gloam::NavMeshAgent>()->destination(), kHandsAt);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ZombieJumpPath,
    ::testing::Values(JumpCase{"LeftFrom10", ZombieJump::Side::left, {10, 0, 30}, 0.7f, {20.5f, 3.5f, 30}, 1},
                      JumpCase{"RightFrom50", ZombieJump::Side::right, {50, 0, 30}, 1.0f, {35, 5, 30}, -1},
                      JumpCase{"RightFrom40", ZombieJump::Side::right, {40, 0, 30}, 0.7f, {29.5f, 3.5f, 30}, -1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieVariants, HandsAndSpearsLeaveAJumperInTheAirAndKnockItOnceLanded) {
  gloam::SceneObject* z = Spawn(Jumper(ZombieJump::Side::left), {10, 0, 30});
  // 16 ticks into a rise of about 45, so the jumper is still on its way up, near height 1.25.
  Run(0.25f, kDt);
  EventManager::DestroyZombie();
  EventManager::Spears();
  EXPECT_FALSE(Of(z).All);
  EXPECT_FALSE(Of(z).Down);
  ASSERT_TRUE(RunUntil([&] { return Walking(z); }, 2, kDt));
  // The orders given in the air are dropped, not kept for the landing.
  EXPECT_FALSE(Triggered(z, "Hit"));

  EventManager::Spears();
  engine->Step(kDt);
  EXPECT_TRUE(Triggered(z, "Hit"));
  EXPECT_FALSE(Pickable(z)) << "a knocked jumper can no longer be picked";
  Run(3.5f, kDt);
  EXPECT_EQ(events.Count("Kill"), 1u);
}

TEST_F(ZombieVariants, AGazeOrderReachesAJumperInTheAirWhileTheJumpGoesOn) {
  gloam::SceneObject* z = Spawn(Jumper(ZombieJump::Side::left), {10, 0, 30});
  Run(0.25f, kDt);
  Of(z).OnGazeEnter();
  // Taken after the gaze and before the step, so the comparison covers just the tick that handles
  // the knock.
  const float y = z->transform().position().y;
  engine->Step(kDt);
  EXPECT_TRUE(Particles(z)->activeSelf()) << "the knock is taken at once";
  EXPECT_GT(z->transform().position().y, y) << "still rising";
  Run(3.5f, kDt);
  EXPECT_EQ(events.Count("Kill"), 1u);
}

struct ReuseCase {
  const char* what;
  bool knocked;  // else recycled after landing without a knock
  // A knock switches the collider off and respawning does not switch it on again, while a recycle
  // on the ground leaves it on. The next landing enables it in both cases.
  bool pickableAtTheNextJump;
};
void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.what; }

class ZombieJumpReuse : public ZombieVariants, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(ZombieJumpReuse, AReusedJumperJumpsAgainWithTheShapeAsItsLastLifeLeftIt) {
  gloam::SceneObject* z = Spawn(Jumper(ZombieJump::Side::right), {40, 0, 30});
  ASSERT_TRUE(RunUntil([&] { return Walking(z); }, 2, kDt));
  if (GetParam().knocked) {
    Of(z).Down = true;
    Run(3.5f, kDt);
  } else {
    EventManager::RecycleZombie();
  }
  ASSERT_FALSE(z->activeSelf());

  // The same pointer proves that this is a second life of one object and not a fresh one, without
  // which the checks below would mean nothing.
  ASSERT_EQ(Spawn(Jumper(ZombieJump::Side::right), {40, 0, 30}), z);
  EXPECT_FALSE(Walking(z)) << "the agent waits for the landing";
  engine->Step(kDt);
  EXPECT_GT(z->transform().position().y, 0) << "it jumps again";
  EXPECT_EQ(Pickable(z), GetParam().pickableAtTheNextJump);
  ASSERT_TRUE(RunUntil([&] { return Walking(z); }, 2, kDt));
  EXPECT_TRUE(Pickable(z));
}

INSTANTIATE_TEST_SUITE_P(Lives, ZombieJumpReuse,
                         ::testing::Values(ReuseCase{"AfterAKnock", true, false},
                                           ReuseCase{"AfterARecycleOnTheGround", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// --- gaze ---------------------------------------------------------------------------

TEST_F(ZombieVariants, AGazeKnocksPlainAndJumpingZombiesToARandomSide) {
  int lefts = 0;
  int rights = 0;
  for (int i = 0; i < 40; ++i) {
    // A new zombie each round, since the side flags of an earlier gaze would remain set. Odd
    // rounds take a plain one, even rounds a jumper.
    gloam::SceneObject* z = Spawn(i % 2 ? Plain() : Jumper(ZombieJump::Side::left), {25, 0, 20.0f + i});
    engine->Step(kDt);
    Of(z).OnGazeEnter();
    EXPECT_NE(Of(z).Left, Of(z).Right) << "one side per gaze";
    lefts += Of(z).Left;
    rights += Of(z).Right;
    Of(z).OnGazeExit();
    Of(z).OnGazeTrigger();
    EXPECT_FALSE(Of(z).Down);
  }
  // Each round adds one to exactly one counter, so a fair choice gives about 20 each; more than 8
  // leaves wide room for chance.
  EXPECT_GT(lefts, 8);
  EXPECT_GT(rights, 8);
}

TEST_F(ZombieVariants, ASecondGazeMayAddTheOtherSideAndStopTheFlight) {
  gloam::SceneObject* z = Spawn(Plain(), {25, 0, 20});
  engine->Step(kDt);
  // Gazes add flags without clearing the earlier one. With a fair choice, 64 gazes practically
  // never all pick the same side.
  for (int i = 0; i < 64 && !(Of(z).Left && Of(z).Right); ++i) Of(z).OnGazeEnter();
  ASSERT_TRUE(Of(z).Left && Of(z).Right);
  Run(0.5f, kDt);
  EXPECT_NEAR(z->transform().position().x, 25, 1e-4);
  EXPECT_TRUE(Particles(z)->activeSelf()) << "still dying";
}

// Gaze counts 2.5 units a second and fells past 2. The first 0.5 s gives 1.25, the pause neither
// adds nor resets, 0.25 s more makes 1.875, and the last 0.1 s goes over.
TEST_F(ZombieVariants, ABossGazeAddsUpOverSeparateGazesOfOneLife) {
  gloam::SceneObject* z = Spawn(Boss(), {25, 0, 30});
  engine->Step(kDt);
  Of(z).OnGazeEnter();
  Run(0.5f, kDt);
  Of(z).OnGazeExit();
  Run(1, kDt);
  EXPECT_FALSE(Of(z).Down);
  Of(z).OnGazeEnter();
  Run(0.25f, kDt);
  EXPECT_FALSE(Triggered(z, "Hit")) << "0.75 s of gaze is 1.875 units";
  Run(0.1f, kDt);
  EXPECT_TRUE(Triggered(z, "Hit")) << "felled during the second gaze, past 2 units";
  EXPECT_FLOAT_EQ(z->transform().position().x, 25) << "felled on the spot";
}

TEST_F(ZombieVariants, ANewBossLifeStartsItsGazeCountAgain) {
  gloam::SceneObject* z = Spawn(Boss(), {25, 0, 30});
  engine->Step(kDt);
  Of(z).OnGazeEnter();
  Run(0.5f, kDt);
  EventManager::RecycleZombie();
  ASSERT_EQ(Spawn(Boss(), {25, 0, 30}), z);
  // Were the old gaze still on, this would bring it to 1 s, or 2.5 units, and fell the boss.
  Run(0.5f, kDt);
  EXPECT_FALSE(Of(z).Down) << "the gaze ended with the life";
  Of(z).OnGazeEnter();
  // Gives 1.25 units on a fresh count; with the 1.25 of the former life carried over it would pass
  // 2.
  Run(0.5f, kDt);
  EXPECT_FALSE(Triggered(z, "Hit"));
}

TEST_F(ZombieVariants, TheHandsSkillFellsABossWhichCountsAfterOneAndAHalfSecondsWithCoinsOneTimeInThree) {
  constexpr int kBosses = 90;
  std::vector<gloam::SceneObject*> bosses;
  for (int i = 0; i < kBosses; ++i) bosses.push_back(Spawn(Boss(), {25, 0, 30.0f + i}));
  engine->Step(kDt);
  EventManager::DestroyZombie();
  engine->Step(kDt);
  // Read after the step that takes the order, because the 1.5 s run from that tick.
  const double orderedAt = Now();
  for (gloam::SceneObject* b : bosses) {
    EXPECT_TRUE(Triggered(b, "Hit"));
    EXPECT_FALSE(Of(b).All) << "a boss is never flung";
  }
  while (Now() + kDt < orderedAt + 1.5) engine->Step(kDt);
  // The loop stops after 95 of the 96 ticks, so the single step below is the one on which all the
  // kills must come.
  EXPECT_EQ(events.Count("Kill"), 0u);
  engine->Step(kDt);
  EXPECT_EQ(events.Count("Kill"), static_cast<std::size_t>(kBosses));
  for (double t : events.Times("Kill")) EXPECT_EQ(t, orderedAt + 1.5);

  const std::size_t coins = events.Count("Coins");
  // One in three of 90 is 30, with a standard deviation of about 4.5, so these bounds lie more
  // than three deviations away.
  EXPECT_GT(coins, 15u);
  EXPECT_LT(coins, 45u);
  for (std::size_t i = 0; i < events.entries.size(); ++i) {
    if (events.entries[i].name != "Coins") continue;
    ASSERT_LT(i + 1, events.entries.size());
    EXPECT_EQ(events.entries[i + 1].name, "Kill") << "coins come just before their boss's kill";
  }
  for (gloam::SceneObject* b : bosses) EXPECT_FALSE(b->activeSelf());
}

// --- the hub's block -------------------------------------------------------------------

TEST_F(ZombieVariants, WhileTheHubIsBlockedNoVariantMovesJumpsCountsGazeOrStartsItsDeath) {
  gloam::SceneObject* plainZ = Spawn(Plain(), {25, 0, 20});
  gloam::SceneObject* jumper = Spawn(Jumper(ZombieJump::Side::left), {10, 0, 30});
  gloam::SceneObject* bossZ = Spawn(Boss(), {25, 0, 40});
  // One free tick puts the jumper in the air before the block, so the test freezes a jump under
  // way.
  engine->Step(kDt);
  const gloam::Vector3 jumperAt = jumper->transform().position();
  EventManager::isAllBlock = true;
  Of(plainZ).Right = true;
  Of(jumper).Left = true;
  Of(bossZ).OnGazeEnter();
  Run(2, kDt);
  EXPECT_FLOAT_EQ(plainZ->transform().position().x, 25);
  EXPECT_EQ(jumper->transform().position(), jumperAt);
  EXPECT_FALSE(Of(bossZ).Down);
  // Five blocked seconds in all, longer than the 3.5 s in which a knock elsewhere in these tests
  // leads to a kill.
  Run(3, kDt);
  EXPECT_EQ(events.Count("Kill"), 0u);

  EventManager::isAllBlock = false;
  // The orders given during the block take effect now. The boss's gaze starts from zero and
  // reaches 2.5 units in this second, enough to fell it.
  Run(1, kDt);
  EXPECT_GT(plainZ->transform().position().x, 25);
  EXPECT_NE(jumper->transform().position(), jumperAt);
  EXPECT_TRUE(Triggered(bossZ, "Hit"));
}

}  // namespace
