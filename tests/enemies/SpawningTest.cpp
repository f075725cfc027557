/*
 * Runs a wave spawner for a fixed stretch of game time and compares the fixture's record of spawns
 * with a hand-worked timetable. Each test builds the spawner and takes one step before it starts
 * timing, so expected times count from that first step.
 */
#include <gloamrest/enemies/Spawning.h>

#include <gtest/gtest.h>

#include "enemies/SpawnerFixture.h"

using enemiestest::SpawnerTest;
using other::EventManager;
using other::LevelManager;

namespace {

constexpr float kDt = 1.0f / 64;

class SpawningTest : public SpawnerTest {
protected:
  other::Spawning* Waves() {
    auto* s = engine->CreateObject("Waves").AddComponent<other::Spawning>();
    s->hazard = &PlainTemplate("Hazard");
    s->spawnValues = {5, 1, 30};
    s->hazardCount = 3;
    s->spawnWait = 0.5f;
    s->startWait = 2;
    s->waveWait = 4;
    return s;
  }
};

TEST_F(SpawningTest, MakesWavesOfNewClonesAlongItsLineOnTheirOwnTimetable) {
  recycleSpawns = false;
  other::Spawning* waves = Waves();
  engine->Step(kDt);
  const double started = Now();
  // Sixteen seconds take in three full waves and no more: the last clone comes at 14, and a fourth
  // wave would start at 14 + 0.5 + 4 = 18.5.
  Run(16, kDt);
  // start wait, three clones half a second apart, half a second, then the wave wait
  const double expected[] = {2, 2.5, 3, 7.5, 8, 8.5, 13, 13.5, 14};
  ASSERT_EQ(spawns.size(), std::size(expected));
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    EXPECT_NEAR(spawns[i].time - started, expected[i], kDt) << i;
    gloam::SceneObject* clone = spawns[i].clone;
    const gloam::Vector3 at = clone->transform().position();
    EXPECT_GE(at.x, -5);
    EXPECT_LE(at.x, 5);
    EXPECT_EQ(at.y, 1);
    EXPECT_EQ(at.z, 30);
    EXPECT_EQ(clone->transform().rotation(), gloam::Quaternion::identity());
    EXPECT_EQ(clone->sourceTemplate(), waves->hazard);
  }
  EXPECT_NE(spawns[0].clone->transform().position().x, spawns[1].clone->transform().position().x);
  EXPECT_EQ(engine->pool().CountSpawned(*waves->hazard), 0u) << "not through the pool";
}

TEST_F(SpawningTest, IgnoresTheModeAndTheHubsBlock) {
  recycleSpawns = false;
  LevelManager::mode = 1;
  Waves();
  engine->Step(kDt);
  EventManager::isAllBlock = true;
  // Clones are due at 2, 2.5, 3 and 7.5, and the next at 8, so stopping at 7.75 leaves a margin on
  // both sides.
  Run(7.75f, kDt);
  EXPECT_EQ(spawns.size(), 4u) << "a wave of three and the first of the next";
}

}  // namespace
