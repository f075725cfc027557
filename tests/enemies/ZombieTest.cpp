/*
 * Drives ordinary zombies through whole lives: creation, walking, a knock, the flight to a wall,
 * the kill counted three seconds after the order, and the return from the pool. Walker spawns a
 * zombie and takes its first step; a test then sets Left, Right or Down or raises a hub event, and
 * steps on to see the response. Direction flags take effect on the next tick, while hub events
 * such as Dance or RecycleZombie act inside the call. Level settings are static and are set before
 * the zombie is created. Kills are read from the arena's timed event record.
 */
#include <gloamrest/enemies/Zombie.h>

#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/enemies/ZombieUsual.h>
#include "enemies/ArenaFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using enemiestest::Arena;
using enemiestest::ArenaOptions;
using other::EventManager;
using other::Level;
using other::LevelManager;

namespace {

constexpr float kDt = 1.0f / 64;  // exact in binary, so timed waits end on a known frame
// Distance flown in one tick at 50 units per second: 50 / 64 = 0.78125.
constexpr float kKnockStep = 50 * kDt;
// Lies between the forest walls, 10 from the right one at 35 and 10.8 from the left one at 14.2.
constexpr gloam::Vector3 kStart{25, 0, 20};

// Turns the animator's log into short texts in the order of the calls, so that a test can check
// the sequence as well as the triggers.
std::vector<std::string> Describe(const gloam::Animator& anim) {
  std::vector<std::string> out;
  for (const auto& c : anim.changes())
    out.push_back((c.kind == gloam::Animator::Change::Kind::SetTrigger ? "set " : "reset ") + *c.name);
  return out;
}

class ZombieTest : public Arena {
protected:
  // A plain zombie that has taken its creation step.
  gloam::SceneObject* Walker(gloam::Vector3 at = kStart, ZombieParts parts = {}) {
    // The template is built on the first call only, so `parts` of later calls have no effect. A
    // test that needs other parts must pass them with its first walker; tests that compare exact
    // positions pass an agent speed of 0.
    if (!usual) usual = &ZombieTemplate<AI::ZombieUsual>("ZombieUsual", "Zombie", parts);
    gloam::SceneObject* z = Spawn(*usual, at);
    engine->Step(kDt);
    return z;
  }
  static AI::ZombieUsual& Of(gloam::SceneObject* z) { return *z->GetComponent<AI::ZombieUsual>(); }

  const gloam::Template* usual = nullptr;
};

// --- lives -------------------------------------------------------------------

TEST_F(ZombieTest, FirstLifeIsSetUpByCreationAndEveryLaterLifeByTheReset) {
  gloam::SceneObject* z = Walker();
  auto* anim = z->GetComponent<gloam::Animator>();
  auto* agent = z->GetComponent<gloam::NavMeshAgent>();
  EXPECT_EQ(anim->currentState(), "Run") << "the default state";
  EXPECT_TRUE(anim->changes().empty()) << "no per-life reset in the first life";
  EXPECT_TRUE(agent->enabled());
  EXPECT_EQ(agent->destination(), kHandsAt);
  EXPECT_FALSE(Particles(z)->activeSelf());
  EXPECT_TRUE(z->FindChild("Shadow")->activeSelf());

  // Leaves the first life in a changed state, with Down set, the agent and attack off and the
  // particles showing, so that each reset checked below has something to undo.
  Of(z).Down = true;
  engine->Step(kDt);
  ASSERT_TRUE(Triggered(z, "Hit"));
  engine->pool().Recycle(z);

  hands->transform().SetPosition({30, 1, 0});
  // Drops the first life's entries, so that the list below holds only what the new life's reset
  // did.
  anim->ClearChanges();
  // The checks that follow take no step first: the reset has to be complete when the spawn
  // returns.
  ASSERT_EQ(Spawn(*usual, kStart), z) << "the parked clone comes back";
  EXPECT_FALSE(Of(z).Down);
  EXPECT_TRUE(agent->enabled());
  EXPECT_EQ(agent->destination(), (gloam::Vector3{30, 1, 0})) << "heads for where the hands are now";
  EXPECT_TRUE(z->GetComponent<AI::ZombieAttack>()->enabled());
  EXPECT_FALSE(Particles(z)->activeSelf());
  EXPECT_THAT(Describe(*anim), ElementsAre("reset Attack", "reset Hit", "reset Dance", "set Run"));

  engine->Step(kDt);
  EXPECT_FALSE(Triggered(z, "Hit")) << "a new life is not knocked";
  EXPECT_TRUE(agent->enabled());
}

// --- the kill ------------------------------------------------------------------

TEST_F(ZombieTest, ARightOrderFliesToTheWallHitsAndIsCountedThreeSecondsAfterTheOrder) {
  gloam::SceneObject* z = Walker();
  Run(0.25f, kDt);  // walking
  auto* agent = z->GetComponent<gloam::NavMeshAgent>();
  auto* attack = z->GetComponent<AI::ZombieAttack>();
  ASSERT_TRUE(agent->enabled());
  // Read before the order, because the flight is measured along the zombie's own axis as it stood
  // then.
  const gloam::Vector3 ownRight = z->transform().right();
  gloam::Vector3 before = z->transform().position();

  Of(z).Right = true;
  engine->Step(kDt);
  const double orderedAt = Now();
  EXPECT_FALSE(agent->enabled());
  EXPECT_FALSE(attack->enabled());
  EXPECT_TRUE(Particles(z)->activeSelf());
  // The tick that sees the order already moves the zombie one full step.
  const gloam::Vector3 moved = z->transform().position() - before;
  const gloam::Vector3 expected = ownRight * -kKnockStep;
  EXPECT_NEAR(moved.x, expected.x, 1e-4);
  EXPECT_NEAR(moved.z, expected.z, 1e-4);
  EXPECT_GT(moved.x, 0) << "its own -x is world +x: towards the right wall";

  // Starts at 1 for the move made on the order's own tick.
  int flyingTicks = 1;
  while (!Triggered(z, "Hit") && flyingTicks < 100) {
    before = z->transform().position();
    engine->Step(kDt);
    // The tick that finds the zombie at the wall sets Hit instead of moving, so it is not counted
    // as flying.
    if (!Triggered(z, "Hit")) {
      EXPECT_NEAR(z->transform().position().x - before.x, kKnockStep, 1e-4);
      ++flyingTicks;
    }
  }
  ASSERT_TRUE(Triggered(z, "Hit"));
  const float wallX = z->transform().position().x;
  EXPECT_GE(wallX, 35.0f);
  // The wall is noticed only after it has been crossed, so the zombie comes to rest up to one step
  // beyond it: 13 moves from 25 end at about 35.16.
  EXPECT_LT(wallX, 35.0f + kKnockStep);
  EXPECT_EQ(flyingTicks, 13) << "(35 - 25) / (50 / 64) moves, rounded up";

  Run(0.25f, kDt);
  EXPECT_EQ(z->transform().position().x, wallX) << "no movement once at the wall";

  // Death particles go one second after the order, the kill two seconds later.
  while (Now() + kDt < orderedAt + 1) engine->Step(kDt);
  // The loop stops exactly one step before the second is up, so this check and the one after the
  // next step pin the change to a single tick.
  EXPECT_TRUE(Particles(z)->activeSelf());
  engine->Step(kDt);
  EXPECT_FALSE(Particles(z)->activeSelf());
  while (Now() + kDt < orderedAt + 3) engine->Step(kDt);
  EXPECT_EQ(events.Count("Kill"), 0u);
  EXPECT_TRUE(z->activeSelf());
  engine->Step(kDt);
  // Compared without tolerance, which works because each step is exact in binary.
  EXPECT_THAT(events.Times("Kill"), ElementsAre(orderedAt + 3));
  EXPECT_FALSE(z->activeSelf());
  EXPECT_EQ(engine->pool().CountParked(*usual), 1u);

  Run(5, kDt);
  EXPECT_EQ(events.Count("Kill"), 1u) << "one kill per life";
}

// One flight from a start to a border. The expected moves are the distance divided by 0.78125,
// rounded up, or 0 when the zombie starts at or past the wall.
struct FlightCase {
  const char* what;
  Level level;
  bool left;
  float startX;
  float border;
  int moves;  // ticks of movement before the wall tick
  float risePerSecond;
};
void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.what; }

class ZombieFlight : public ZombieTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(ZombieFlight, FliesAt50PerSecondToItsLevelsBorderRisingOnTheWideLevels) {
  const FlightCase& c = GetParam();
  LevelManager::currentLevel = c.level;
  // With the agent's speed at 0, the whole displacement comes from the flight.
  gloam::SceneObject* z = Walker({c.startX, 0, 20}, {.agentSpeed = 0});
  const gloam::Vector3 start = z->transform().position();
  (c.left ? Of(z).Left : Of(z).Right) = true;

  int moves = 0;
  while (!Triggered(z, "Hit") && moves < 400) {
    const gloam::Vector3 before = z->transform().position();
    engine->Step(kDt);
    // Counts only ticks that changed x, so the last tick, which sets Hit, adds nothing. The limit
    // of 400 in the loop ends a flight that never arrives.
    if (z->transform().position().x != before.x) ++moves;
  }
  ASSERT_TRUE(Triggered(z, "Hit"));
  EXPECT_EQ(moves, c.moves);
  const gloam::Vector3 end = z->transform().position();
  if (c.left) {
    EXPECT_LE(end.x, c.border);
  } else {
    EXPECT_GE(end.x, c.border);
  }
  EXPECT_NEAR(std::fabs(end.x - start.x), moves * kKnockStep, 1e-3);
  // The rise goes with the ticks that moved: on the water level, 52 moves at 5 per second lift the
  // zombie by 52 * 5 / 64, about 4.06.
  EXPECT_NEAR(end.y - start.y, moves * c.risePerSecond * kDt, 1e-4);
  EXPECT_FLOAT_EQ(end.z, start.z);
}

// Water to the right is 40 / 0.78125 = 51.2, so 52 moves; to the left 35 / 0.78125 = 44.8, so 45.
// The last case starts exactly on the border, which counts as reached.
INSTANTIATE_TEST_SUITE_P(
    Levels, ZombieFlight,
    ::testing::Values(FlightCase{"ForestRight", Level::Forest, false, 25, 35, 13, 0},
                      FlightCase{"ForestLeft", Level::Forest, true, 25, 14.2f, 14, 0},
                      FlightCase{"WaterRight", Level::Water, false, 25, 65, 52, 5},
                      FlightCase{"WaterLeft", Level::Water, true, 25, -10, 45, 5},
                      FlightCase{"WinterRight", Level::Winter, false, 25, 65, 52, 5},
                      FlightCase{"WinterLeft", Level::Winter, true, 25, -10, 45, 5},
                      FlightCase{"AlreadyPastTheRightWall", Level::Forest, false, 36, 35, 0, 0},
                      FlightCase{"AlreadyAtTheLeftWall", Level::Forest, true, 14.2f, 14.2f, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieTest, DownHitsOnTheSameTickWithoutMovingAndIsCountedOnce) {
  gloam::SceneObject* z = Walker({25, 0, 20}, {.agentSpeed = 0});
  const gloam::Vector3 before = z->transform().position();
  EventManager::Spears();  // the spears skill orders Down
  // The event only sets the flag; the hit itself waits for the next step.
  EXPECT_TRUE(Of(z).Down);
  engine->Step(kDt);
  const double orderedAt = Now();
  EXPECT_TRUE(Triggered(z, "Hit"));
  EXPECT_EQ(z->transform().position(), before);
  EXPECT_TRUE(Particles(z)->activeSelf());
  Run(4, kDt);
  EXPECT_THAT(events.Times("Kill"), ElementsAre(orderedAt + 3));
}

TEST_F(ZombieTest, AllDrawsItsSideOncePerLifeAndFliesThatWayToTheWall) {
  constexpr int kCount = 12;
  std::vector<gloam::SceneObject*> zombies;
  for (int i = 0; i < kCount; ++i) zombies.push_back(Walker({25, 0, 20.0f + 3 * i}, {.agentSpeed = 0}));
  // A copy of the generator taken after the zombies exist and before the order. Advanced by twelve
  // values at the end, it matches the engine's only if the flights used exactly that many.
  std::mt19937 expected = engine->rng();
  EventManager::DestroyZombie();  // the hands skill orders All

  std::vector<float> lastX(kCount, 25);
  // 0 means that the zombie has not moved yet; its first move fixes the sign that the later ones
  // must keep.
  std::vector<int> direction(kCount, 0);
  // Forty steps are enough for either side, since the longer flight takes 14 moves and one more
  // tick for the hit.
  for (int step = 0; step < 40; ++step) {
    engine->Step(kDt);
    for (int i = 0; i < kCount; ++i) {
      const float x = zombies[static_cast<std::size_t>(i)]->transform().position().x;
      const float dx = x - lastX[static_cast<std::size_t>(i)];
      if (dx != 0) {
        const int d = dx > 0 ? 1 : -1;
        if (direction[static_cast<std::size_t>(i)] == 0) direction[static_cast<std::size_t>(i)] = d;
        // A side drawn anew on each tick would show up here as a change of sign.
        EXPECT_EQ(direction[static_cast<std::size_t>(i)], d) << "zombie " << i << " turned round";
      }
      lastX[static_cast<std::size_t>(i)] = x;
    }
  }
  int lefts = 0;
  for (int i = 0; i < kCount; ++i) {
    gloam::SceneObject* z = zombies[static_cast<std::size_t>(i)];
    ASSERT_TRUE(Triggered(z, "Hit")) << i;
    // Anything not past the left wall must be past the right one, so a zombie stopped in between
    // fails the test.
    if (z->transform().position().x <= 14.2f) {
      ++lefts;
    } else {
      EXPECT_GE(z->transform().position().x, 35.0f) << i;
    }
  }
  EXPECT_GT(lefts, 0);
  EXPECT_LT(lefts, kCount);
  expected.discard(kCount);
  EXPECT_TRUE(engine->rng() == expected) << "exactly one draw per zombie";
}

TEST_F(ZombieTest, LeftAndRightTogetherCancelTheFlightButTheDeathStillCountsOnce) {
  gloam::SceneObject* z = Walker({25, 0, 20}, {.agentSpeed = 0});
  // Both flags are obeyed: one step of 0.78 each way adds up to none, apart from rounding. No wall
  // is reached, so no Hit comes, but the countdown to the kill runs from the order and not from
  // the wall.
  Of(z).Left = true;
  Of(z).Right = true;
  engine->Step(kDt);
  const double orderedAt = Now();
  for (int i = 0; i < 20; ++i) {
    engine->Step(kDt);
    EXPECT_NEAR(z->transform().position().x, 25, 1e-4);
  }
  EXPECT_FALSE(Triggered(z, "Hit"));
  Run(4, kDt);
  EXPECT_THAT(events.Times("Kill"), ElementsAre(orderedAt + 3));
}

TEST_F(ZombieTest, AnOrderAfterTheWallHitChangesNothing) {
  gloam::SceneObject* z = Walker({25, 0, 20}, {.agentSpeed = 0});
  Of(z).Down = true;
  engine->Step(kDt);
  // Down has already hit on the step before, so this flag arrives in a life that is ending: it
  // must neither move the zombie nor start a second countdown.
  Of(z).Right = true;
  Run(0.5f, kDt);
  EXPECT_FLOAT_EQ(z->transform().position().x, 25);
  Run(3, kDt);
  EXPECT_EQ(events.Count("Kill"), 1u);
}

// --- hub events ------------------------------------------------------------------

TEST_F(ZombieTest, DanceStopsTheWalkButNotTheAttack) {
  gloam::SceneObject* z = Walker();
  EventManager::Dance();
  // Checked without a step in between, since the dance starts inside the event call.
  EXPECT_TRUE(Triggered(z, "Dance"));
  EXPECT_FALSE(Triggered(z, "Run"));
  EXPECT_FALSE(z->GetComponent<gloam::NavMeshAgent>()->enabled());
  EXPECT_TRUE(z->GetComponent<AI::ZombieAttack>()->enabled());
  const gloam::Vector3 at = z->transform().position();
  Run(1, kDt);
  EXPECT_EQ(z->transform().position(), at);
}

TEST_F(ZombieTest, WindPushesAlongWorldZForHalfASecondThenRunsAgainAtNormalSpeed) {
  gloam::SceneObject* z = Walker();
  EventManager::Dance();  // agent off: only the push moves it
  const float z0 = z->transform().position().z;
  EventManager::Wind();
  engine->Step(kDt);
  // The first part grows with the tick's length and the second is a fixed amount per tick, so at
  // 1/64 s the push is 0.3125 + 0.5 = 0.8125.
  const float push = 20 * kDt + 0.5f;
  EXPECT_FLOAT_EQ(z->transform().position().z, z0 + push);

  engine->SetTimeScale(0.5f);  // the end of the push puts the game back at normal speed
  int ticks = 1;
  float lastZ = z->transform().position().z;
  for (int i = 0; i < 200; ++i) {
    engine->Step(kDt);
    const float nowZ = z->transform().position().z;
    // The first tick without movement marks the end of the push, so `ticks` counts only those that
    // pushed, including the one before the loop.
    if (nowZ == lastZ) break;
    lastZ = nowZ;
    ++ticks;
  }
  EXPECT_EQ(engine->timeScale(), 1.0f);
  // The first tick at full speed, then 64 ticks of 1/128 s: the one that reaches
  // 0.5 s still pushes before the routine ends the push.
  EXPECT_EQ(ticks, 1 + 64);
  EXPECT_TRUE(Triggered(z, "Run"));
  EXPECT_FALSE(Triggered(z, "Dance"));
  Run(1, kDt);
  EXPECT_EQ(z->transform().position().z, lastZ) << "a dancer plays the run without walking";
}

// The level decides how far the wall is, and so whether the zombie has hit it by the time the wind
// ends.
struct WindFlightCase {
  const char* what;
  Level level;
  bool downAtTheEnd;
};
void PrintTo(const WindFlightCase& c, std::ostream* os) { *os << c.what; }

class ZombieWindFlight : public ZombieTest, public ::testing::WithParamInterface<WindFlightCase> {};

TEST_P(ZombieWindFlight, AWindDuringAFlightDoesNotStopItAndRunsAgainOnlyIfNotDown) {
  LevelManager::currentLevel = GetParam().level;
  gloam::SceneObject* z = Walker();
  Of(z).Right = true;
  EventManager::Wind();
  engine->Step(kDt);
  const float x1 = z->transform().position().x;
  engine->Step(kDt);
  EXPECT_GT(z->transform().position().x, x1) << "still flying while pushed";
  // With the two steps above this makes 34 ticks, just past the 33 on which a wind pushes. The
  // forest wall takes 13 moves and has been hit by then; the water wall takes 52 and has not.
  Run(0.5f, kDt);
  EXPECT_EQ(Triggered(z, "Hit"), GetParam().downAtTheEnd);
  EXPECT_EQ(Triggered(z, "Run"), !GetParam().downAtTheEnd);
  // Another 64 ticks, enough for the longer flight to arrive too.
  Run(1, kDt);
  EXPECT_TRUE(Triggered(z, "Hit")) << "it reaches its wall";
}

INSTANTIATE_TEST_SUITE_P(Levels, ZombieWindFlight,
                         ::testing::Values(WindFlightCase{"ForestWallBeforeTheWindEnds", Level::Forest, true},
                                           WindFlightCase{"WaterStillFlyingWhenTheWindEnds", Level::Water, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieTest, ALifeEndedDuringAWindStartsTheNextWithoutPushAndTheNextPushEndsOnTime) {
  gloam::SceneObject* z = Walker({25, 0, 20}, {.agentSpeed = 0});
  EventManager::Wind();
  Run(0.25f, kDt);
  // Ends the life halfway through the wind, while the push is still on and its routine has not
  // finished.
  EventManager::RecycleZombie();
  ASSERT_FALSE(z->activeSelf());
  ASSERT_EQ(Spawn(*usual, kStart), z);
  Run(1, kDt);
  EXPECT_FLOAT_EQ(z->transform().position().z, kStart.z) << "no push left over";

  // A full wind in the second life: a timer left over from the first would end it early, and the
  // count of pushed ticks would fall short.
  EventManager::Wind();
  int pushed = 0;
  for (int i = 0; i < 100; ++i) {
    const float before = z->transform().position().z;
    engine->Step(kDt);
    if (z->transform().position().z != before) ++pushed;
  }
  EXPECT_EQ(pushed, 33) << "0.5 s of ticks, and the tick that reaches it";
}

TEST_F(ZombieTest, RecycleEventParksActiveZombiesWithoutAKillAndLeavesParkedOnesParked) {
  gloam::SceneObject* a = Walker();
  gloam::SceneObject* b = Walker({30, 0, 20});
  gloam::SceneObject* c = Walker({20, 0, 20});
  // Parked before the event, so a total of three shows that the event did not put it into the pool
  // a second time.
  engine->pool().Recycle(c);
  EventManager::RecycleZombie();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(engine->pool().CountParked(*usual), 3u);
  // Longer than the three seconds a counted death takes, so a kill started by the recycling would
  // have appeared.
  Run(4, kDt);
  EXPECT_EQ(events.Count("Kill"), 0u);
}

TEST_F(ZombieTest, TelekinesisRecyclesActiveAndParkedZombiesAndThePoolHandsEachCloneOnce) {
  gloam::SceneObject* a = Walker();
  gloam::SceneObject* b = Walker({30, 0, 20});
  gloam::SceneObject* c = Walker({20, 0, 20});
  Of(a).Right = true;  // one dying: its death routine ends with it
  // Starts the death routine of `a`. Its kill would be due three seconds later, and the four
  // seconds at the end of the test show that it never comes.
  engine->Step(kDt);
  engine->pool().Recycle(c);
  EventManager::StartZombieTelekinesis();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(engine->pool().CountParked(*usual), 3u) << "a parked clone is not parked twice";
  // The global block would otherwise keep freezing the ticks of the zombies spawned next.
  EventManager::isAllBlock = false;

  // All three are taken without a step in between. Had a clone been parked twice, it would appear
  // here twice and one of the others would be absent.
  std::vector<gloam::SceneObject*> next{Spawn(*usual, kStart), Spawn(*usual, kStart), Spawn(*usual, kStart)};
  EXPECT_THAT(next, ::testing::UnorderedElementsAre(a, b, c));
  // The pool is empty by now, so a fourth request has to make a new clone.
  gloam::SceneObject* fresh = Spawn(*usual, kStart);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, c);
  Run(4, kDt);
  EXPECT_EQ(events.Count("Kill"), 0u);
}

TEST_F(ZombieTest, TheBlockFreezesTheTickButRunningRoutinesGoOn) {
  gloam::SceneObject* dying = Walker({25, 0, 20}, {.agentSpeed = 0});
  gloam::SceneObject* frozen = Walker({25, 0, 40}, {.agentSpeed = 0});
  Of(dying).Down = true;
  // Gets the first death under way before the block is set; its routine then runs on, while the
  // other zombie's order is not even looked at.
  engine->Step(kDt);
  EventManager::isAllBlock = true;
  Of(frozen).Right = true;
  Run(4, kDt);
  EXPECT_EQ(events.Count("Kill"), 1u) << "the death begun before the block ends";
  EXPECT_FALSE(dying->activeSelf());
  EXPECT_FLOAT_EQ(frozen->transform().position().x, 25);
  EXPECT_FALSE(Particles(frozen)->activeSelf());

  EventManager::isAllBlock = false;
  engine->Step(kDt);
  // The order given during the block was kept in its flag and takes effect on the first free tick.
  EXPECT_GT(frozen->transform().position().x, 25);
}

// --- set-up from the level context ---------------------------------------------------

struct LookCase {
  const char* what;
  bool effects;
  bool shadows;
  std::optional<std::string> energy;
  const char* texture;  // of the death particles
  bool shadowShown;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.what; }

class ZombieLook : public ZombieTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ZombieLook, TintsTheDeathParticlesAndHidesTheShadowFromTheContext) {
  const LookCase& c = GetParam();
  // These settings are in place before the walkers are made, because the look is set up at
  // creation.
  LevelManager::effects = c.effects;
  LevelManager::shadows = c.shadows;
  LevelManager::nameEnergy = c.energy;
  gloam::SceneObject* a = Walker();
  gloam::SceneObject* b = Walker({30, 0, 20});
  // Two clones of one template are checked, so that a set-up which reached only the first would be
  // noticed.
  for (gloam::SceneObject* z : {a, b}) {
    EXPECT_EQ(Particles(z)->GetComponent<gloam::Renderer>()->material().mainTexture->name, c.texture);
    EXPECT_EQ(z->FindChild("Shadow")->activeSelf(), c.shadowShown);
  }
}

// Only Red and Black change the texture, and only with effects on; Blue or no energy keeps the
// template's own. The shadow needs both settings: switching off either one hides it.
INSTANTIATE_TEST_SUITE_P(
    Context, ZombieLook,
    ::testing::Values(LookCase{"Red", true, true, "Red", "energyRed", true},
                      LookCase{"Black", true, true, "Black", "energyBlack", true},
                      LookCase{"Blue", true, true, "Blue", "deathParticles", true},
                      LookCase{"NoEnergyYet", true, true, std::nullopt, "deathParticles", true},
                      LookCase{"EffectsOffKeepsTheTexture", false, true, "Red", "deathParticles", false},
                      LookCase{"ShadowsOff", true, false, "Black", "energyBlack", false},
                      LookCase{"BothOff", false, false, std::nullopt, "deathParticles", false}),
    [](const auto& info) { return std::string(info.param.what); });

// Leaves out one part of the set-up, with the text that the warning about it must contain.
struct MissingCase {
  const char* what;
  bool hands;
  bool hub;
  bool deathParticles;
  const char* warning;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class ZombieMissing : public ZombieTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ZombieMissing, WarnsOnceAtCreationAndStillDiesAndCounts) {
  const MissingCase& c = GetParam();
  Open(ArenaOptions{.hands = c.hands, .hub = c.hub});
  LevelManager::nameEnergy = "Red";
  gloam::SceneObject* z = Walker(kStart, {.deathParticles = c.deathParticles});
  // The start of a message from this very zombie, so that warnings from other components about the
  // same part are not counted.
  const std::string from = "AI::ZombieUsual on '" + z->path() + "'";
  auto warnings = [&] {
    int n = 0;
    for (const auto& e : engine->log().entries())
      if (e.level == gloam::LogLevel::Warning && e.text.find(from) == 0 &&
          e.text.find(c.warning) != std::string::npos)
        ++n;
    return n;
  };
  EXPECT_EQ(warnings(), 1);

  // Each round is a full life of 3.5 s, longer than the three seconds to the kill, followed by a
  // spawn that must return the same clone. A warning tied to the start of a life would therefore
  // be logged again.
  for (int life = 0; life < 2; ++life) {
    Of(z).Right = true;
    Run(3.5f, kDt);
    ASSERT_FALSE(z->activeSelf());
    ASSERT_EQ(Spawn(*usual, kStart), z);
    engine->Step(kDt);
  }
  EXPECT_EQ(events.Count("Kill"), 2u);
  EXPECT_EQ(warnings(), 1) << "once per clone, not per life";
  if (!c.hands) {
    EXPECT_FALSE(z->GetComponent<gloam::NavMeshAgent>()->hasPath());
  }
  if (c.deathParticles) {
    // Without the hub the tint is not applied, so the texture stays as it was even though the
    // energy is Red.
    EXPECT_EQ(Particles(z)->GetComponent<gloam::Renderer>()->material().mainTexture->name,
              c.hub ? "energyRed" : "deathParticles");
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, ZombieMissing,
                         ::testing::Values(MissingCase{"Hands", false, true, true, "\"Hands\""},
                                           MissingCase{"EventMgr", true, false, true, "\"Event Mgr\""},
                                           MissingCase{"DeathParticles", true, true, false, "\"DeathParticles\""}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieTest, CachedLookUpsComeFromItsOwnObjectOrFromWhatWasSet) {
  gloam::SceneObject* z = Walker();
  AI::ZombieUsual& zombie = Of(z);
  EXPECT_EQ(zombie.cachedAnimator(), z->GetComponent<gloam::Animator>());
  EXPECT_EQ(zombie.cachedTransform(), &z->transform());
  gloam::SceneObject& other = engine->CreateObject("Other");
  auto* otherAnim = other.AddComponent<gloam::Animator>();
  zombie.SetCachedAnimator(otherAnim);
  EXPECT_EQ(zombie.cachedAnimator(), otherAnim);
  // Setting null does not store a null result: the next read falls back to the animator on the
  // zombie's own object.
  zombie.SetCachedAnimator(nullptr);
  EXPECT_EQ(zombie.cachedAnimator(), z->GetComponent<gloam::Animator>()) << "an empty cache looks up again";
}

// --- scene data ----------------------------------------------------------------------

TEST(ZombieSceneData, TemplatesNeedTheirPartsBesideTheZombie) {
  // This test has no fixture, so it has to clear the static state left by earlier ones itself.
  enemiestest::ResetStatics();
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_NO_THROW(engine.LoadSceneFromText("ok.json", R"({"templates": [
      {"name": "Z", "tag": "Zombie", "components": [{"type": "AI::ZombieUsual", "fields": {"Down": false}},
        {"type": "AI::ZombieAttack"}, {"type": "NavMeshAgent"}, {"type": "Animator"}],
       "children": [{"name": "DeathParticles"}]}], "objects": []})"));
  // Caught by hand because the text matters here: it must name the file, the component that has
  // needs and both parts it lacks, in a single error.
  try {
    engine.LoadSceneFromText("bad.json", R"({"templates": [
        {"name": "Z", "components": [{"type": "AI::ZombieBoss"}, {"type": "Animator"}]}], "objects": []})");
    FAIL() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("bad.json"));
    EXPECT_THAT(e.what(), HasSubstr("AI::ZombieBoss"));
    EXPECT_THAT(e.what(), HasSubstr("NavMeshAgent, AI::ZombieAttack"));
  }
}

}  // namespace
