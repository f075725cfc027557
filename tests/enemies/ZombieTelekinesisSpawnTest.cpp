/*
 * Checks a spawner that waits a random whole number of seconds, activates one telekinetic zombie
 * object and announces a grab 0.4 s later. The object is a stub that only records its activations,
 * so the tests play its part: Kill raises the hub event that lifts the block, and SetActive(false)
 * makes the zombie disappear. Both are needed before another grab can come, since a set block or a
 * still active zombie holds the spawner back.
 */
#include <gloamrest/enemies/ZombieTelekinesisSpawn.h>

#include <cmath>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/enemies/ZombieUsual.h>
#include "enemies/SpawnerFixture.h"

using enemiestest::SpawnerTest;
using other::EventManager;
using other::ZombieTelekinesisSpawn;

namespace {

constexpr float kDt = 1.0f / 64;

// Notes when the telekinetic zombie's object is activated.
class Arrivals : public gloam::Component {
public:
  std::vector<double> times;

protected:
  void OnEnable() override { times.push_back(gloam::Time::timeAsDouble()); }
};

class TelekinesisSpawnTest : public SpawnerTest {
protected:
  void SetUp() override {
    SpawnerTest::SetUp();
    zombie = &engine->CreateObject("ZombieTelekinesis");
    // Deactivated before Arrivals is added, so that adding it records no activation and the list
    // starts empty.
    zombie->SetActive(false);
    arrivals = zombie->AddComponent<Arrivals>();
  }
  ZombieTelekinesisSpawn* Spawner(int min, int max) {
    auto* s = engine->CreateObject("Telekinesis Spawner").AddComponent<ZombieTelekinesisSpawn>();
    s->yieldTimeMin = min;
    s->yieldTimeMax = max;
    s->zombieTelekinesis = zombie;
    return s;
  }
  // The player kills it: the hub lifts the block while it still dies for a while.
  void Kill() { EventManager::KillZombieTelekinesis(); }

  gloam::SceneObject* zombie = nullptr;
  Arrivals* arrivals = nullptr;
};

TEST_F(TelekinesisSpawnTest, ActivatesAfterTheWaitAndAnnouncesTheGrabFourTenthsLater) {
  Spawner(10, 10);
  engine->Step(kDt);
  const double started = Now();
  Run(11, kDt);
  ASSERT_EQ(arrivals->times.size(), 1u);
  // Exact equality works because 10 s is 640 steps of 1/64, which add up without rounding.
  EXPECT_EQ(arrivals->times[0], started + 10);
  const std::vector<double> grabs = events.Times("Grab");
  ASSERT_EQ(grabs.size(), 1u);
  EXPECT_GE(grabs[0] - arrivals->times[0], 0.4 - 1e-9);
  EXPECT_LT(grabs[0] - arrivals->times[0], 0.4 + kDt);
  EXPECT_TRUE(EventManager::isAllBlock) << "the hub holds play";
}

TEST_F(TelekinesisSpawnTest, NoNewGrabWhileTheLastTelekineticZombieIsStillAbout) {
  Spawner(5, 5);
  Run(6, kDt);
  ASSERT_EQ(events.Count("Grab"), 1u);
  Kill();
  ASSERT_FALSE(EventManager::isAllBlock);
  Run(20, kDt);  // it lingers: several waits end meanwhile
  EXPECT_EQ(events.Count("Grab"), 1u);
  EXPECT_EQ(arrivals->times.size(), 1u);

  zombie->SetActive(false);
  // Six seconds cover a whole new round even if a wait has only just begun: 5 s of waiting plus
  // 0.4 s to the grab.
  Run(6, kDt);
  EXPECT_EQ(arrivals->times.size(), 2u);
  EXPECT_EQ(events.Count("Grab"), 2u);
}

TEST_F(TelekinesisSpawnTest, NoGrabWhileTheHubIsBlocked) {
  Spawner(2, 2);
  engine->Step(kDt);
  EventManager::isAllBlock = true;
  Run(10, kDt);
  EXPECT_TRUE(arrivals->times.empty());
  EXPECT_EQ(events.Count("Grab"), 0u);
}

TEST_F(TelekinesisSpawnTest, ADismissalDuringTheDelayCancelsTheAnnouncement) {
  Spawner(3, 3);
  ASSERT_TRUE(RunUntil([&] { return !arrivals->times.empty(); }, 4, kDt));
  // Stops halfway through the 0.4 s delay; the 0.5 s after the dismissal then passes the moment
  // the grab was due.
  Run(0.2f, kDt);
  zombie->SetActive(false);  // an again or a save-me dismisses it
  Run(0.5f, kDt);
  EXPECT_EQ(events.Count("Grab"), 0u);
  EXPECT_FALSE(EventManager::isAllBlock) << "nobody is held by a zombie that is gone";
  Run(3.5f, kDt);
  EXPECT_EQ(events.Count("Grab"), 1u) << "the next one comes as usual";
}

TEST_F(TelekinesisSpawnTest, WaitsAWholeNumberOfSecondsFromTheLowerBoundUpToBelowTheUpper) {
  Spawner(10, 20);
  constexpr float kCoarse = 1.0f / 8;
  std::set<long> waits;
  double grabbedAt = -1;
  // The bound is 600 s of game time, room for about 30 waits of up to 20 s at eight steps per
  // second.
  for (int i = 0; i < 30 * 20 * 8 && waits.size() < 30; ++i) {
    const std::size_t before = arrivals->times.size();
    engine->Step(kCoarse);
    if (arrivals->times.size() > before && grabbedAt >= 0) {
      // The wait begins one frame after the previous grab.
      const double wait = arrivals->times.back() - grabbedAt - kCoarse;
      EXPECT_NEAR(wait, std::round(wait), 1e-6);
      waits.insert(std::lround(wait));
    }
    // True only on the step that raised the grab, so the start of the next wait is noted once and
    // the zombie is cleared away at once.
    if (events.Count("Grab") > 0 && events.Times("Grab").back() == Now()) {
      grabbedAt = Now();
      zombie->SetActive(false);
      Kill();
    }
  }
  ASSERT_FALSE(waits.empty());
  EXPECT_GE(*waits.begin(), 10);
  EXPECT_LE(*waits.rbegin(), 19);
  EXPECT_GT(waits.size(), 3u) << "the wait is drawn, not fixed";
}

TEST_F(TelekinesisSpawnTest, AGrabEmptiesTheArenaAndHoldsTheSpawnersUntilItsKill) {
  const gloam::Template& plain = ZombieTemplate<AI::ZombieUsual>("ZombieUsual", "Zombie");
  Manager("Spawner", {&plain, &plain, &plain}, 2, 1, 0.5f, 0.5f);
  Spawner(4, 4);
  recycleSpawns = false;
  // Ends between the activation at 4 s and the grab at 4.4 s, so the arena is still full here.
  Run(4.2f, kDt);
  ASSERT_GE(spawns.size(), 4u);
  ASSERT_EQ(events.Count("Grab"), 0u);
  ASSERT_TRUE(RunUntil([&] { return events.Count("Grab") == 1; }, 1, kDt));
  EXPECT_EQ(engine->pool().CountSpawned(plain), 0u) << "every zombie went back to the pool";
  const std::size_t before = spawns.size();
  Run(3, kDt);
  EXPECT_EQ(spawns.size(), before) << "no spawn while the player is held";

  Kill();
  zombie->SetActive(false);
  // The 3 s of holding and this 1.1 s end before the next grab, due about 4.4 s after the last
  // one, could empty the arena again.
  Run(1.1f, kDt);
  EXPECT_GT(spawns.size(), before);
  EXPECT_EQ(events.Count("Kill"), 0u) << "no kill counted for the zombies sent away";
}

}  // namespace
