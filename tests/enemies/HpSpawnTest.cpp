/*
 * Plays a small scene with one health spawner through the scene loader and checks when pickups
 * come, where they stand and when they leave. A timing test loads the scene, lowers the static
 * PlayerController::Hp to set the spawner going, steps the engine frame by frame and reads the
 * list that the engine's spawn observer fills. Hp outlives an engine, so it is put back to full
 * before each test. The table at the end puts broken spawner fields into the same scene and
 * expects a load error.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/enemies/HpItem.h>
#include <gloamrest/enemies/HpSpawn.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/match/PlayerController.h>

namespace {

using AI::PlayerController;

// spawnerFields goes in as bare JSON members, without braces, so a case can leave a field out or
// break it. The two points differ in both position and rotation, which lets a test tell from a
// clone which one was drawn.
std::string SceneWith(const std::string& spawnerFields) {
  return R"({
  "templates": [{"name": "HpPickup", "tag": "Hp", "components": [{"type": "other::HpItem"}]}],
  "objects": [
    {"name": "HpPoints", "children": [
      {"name": "A", "position": [1, 0, 5], "rotation": [0, 90, 0]},
      {"name": "B", "position": [-3, 0, 8], "rotation": [0, 180, 0]}]},
    {"name": "Hp Spawner", "components": [{"type": "other::HpSpawn", "fields": {)" +
         spawnerFields + "}}]}]}";
}

constexpr const char* kFields =
    R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A", "HpPoints/B"],
       "amountOfItemsToSpawn": 1, "yieldTimeMin": 1, "yieldTimeMax": 2)";

class HpSpawnTest : public ::testing::Test {
protected:
  void SetUp() override { PlayerController::Hp = 1; }

  // Replaces the engine but leaves Hp and spawns alone, so a test that loads more than once must
  // reset both itself.
  void Load(const std::string& fields = kFields, std::uint32_t seed = 7) {
    gloam::EngineOptions options;
    options.seed = seed;
    engine.reset();  // one engine at a time is current
    engine = std::make_unique<gloam::Engine>(std::move(options));
    // Set before the scene loads, so that no clone can come unrecorded.
    engine->SetSpawnObserver([this](const gloam::Template&, gloam::SceneObject& clone) {
      spawns.push_back({engine->time(), &clone, clone.transform().position(), clone.transform().rotation()});
    });
    engine->LoadSceneFromText("hp.json", SceneWith(fields));
    engine->Step(kFrame);
  }
  void Run(double seconds) {
    // The target is engine time, not a frame count. The 1e-6 keeps rounding in the summed frame
    // times from adding one step too many.
    const double end = engine->time() + seconds;
    while (engine->time() < end - 1e-6) engine->Step(kFrame);
  }
  const gloam::Template& Pickup() { return *engine->activeScene().FindTemplate("HpPickup"); }
  std::size_t Shown() { return engine->pool().CountSpawned(Pickup()); }

  struct Spawned {
    double time;
    gloam::SceneObject* clone;
    gloam::Vector3 position;
    gloam::Quaternion rotation;
  };
  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<gloam::Engine> engine;
  std::vector<Spawned> spawns;
};

TEST_F(HpSpawnTest, FullHealthBringsNothing) {
  Load();
  Run(20);
  EXPECT_TRUE(spawns.empty());
}

TEST_F(HpSpawnTest, TheFirstPickupComesWithinTheBoundsAfterHealthDrops) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    // The recorded clones belong to the engine that Load is about to replace.
    spawns.clear();
    PlayerController::Hp = 1;
    Load(kFields, seed);
    // Three seconds is longer than the longest wait of two, so a spawner that ignored Hp would
    // already have shown a pickup.
    Run(3);
    ASSERT_TRUE(spawns.empty());
    PlayerController::Hp = 0.6f;
    const double hurt = engine->time();
    while (spawns.empty() && engine->time() - hurt < 5) engine->Step(kFrame);
    ASSERT_FALSE(spawns.empty()) << "seed " << seed;
    // The wait begins and ends on whole frames, so the drawn 1 to 2 seconds get some slack: from 1
    // - 1/60 = 0.983 up to 2 + 2/60 = 2.033.
    EXPECT_GE(spawns[0].time - hurt, 1 - kFrame) << "seed " << seed;
    EXPECT_LE(spawns[0].time - hurt, 2 + 2 * kFrame) << "seed " << seed;
    EXPECT_EQ(spawns[0].clone->tag(), "Hp");
  }
}

TEST_F(HpSpawnTest, APickupStandsExactlyAtOneOfTheSpawnPoints) {
  // Waits of 0.1 to 0.2 s give dozens of draws in 20 s, so a point missing at the end is no matter
  // of luck.
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A", "HpPoints/B"],
          "amountOfItemsToSpawn": 1, "yieldTimeMin": 0.1, "yieldTimeMax": 0.2)");
  PlayerController::Hp = 0.5f;
  Run(20);
  ASSERT_GT(spawns.size(), 20u);
  const gloam::Transform& a = engine->Find("HpPoints/A")->transform();
  const gloam::Transform& b = engine->Find("HpPoints/B")->transform();
  std::set<std::string> used;
  for (const Spawned& s : spawns) {
    const bool atA = s.position == a.position() && s.rotation == a.rotation();
    const bool atB = s.position == b.position() && s.rotation == b.rotation();
    EXPECT_TRUE(atA || atB);
    used.insert(atA ? "A" : "B");
  }
  EXPECT_EQ(used.size(), 2u) << "both points are drawn";
}

TEST_F(HpSpawnTest, AWaitBegunWhileHurtSpawnsEvenAfterAHeal) {
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A"],
          "amountOfItemsToSpawn": 1, "yieldTimeMin": 1, "yieldTimeMax": 1)");
  PlayerController::Hp = 0.5f;
  engine->Step(kFrame);  // the wait begins
  // Health is looked at before the wait, not after it, so this heal comes too late to stop the
  // pickup due at about one second.
  PlayerController::Hp = 1;
  Run(1.1);
  EXPECT_EQ(spawns.size(), 1u);
  Run(5);
  EXPECT_EQ(spawns.size(), 1u) << "back at full health the spawner only looks";
}

TEST_F(HpSpawnTest, AnUntouchedPickupLeavesAfterFiveSecondsButNotWhileFrozen) {
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A"],
          "amountOfItemsToSpawn": 1, "yieldTimeMin": 1, "yieldTimeMax": 1)");
  PlayerController::Hp = 0.5f;
  while (spawns.empty()) engine->Step(kFrame);
  PlayerController::Hp = 1;  // no more pickups after this one
  gloam::SceneObject* pickup = spawns[0].clone;
  Run(2);
  engine->SetTimeScale(0);
  // 600 frames would be ten seconds at normal speed, twice the pickup's life. They are counted by
  // hand because Run waits for engine time, which stands still at scale 0.
  for (int i = 0; i < 600; ++i) engine->Step(kFrame);
  EXPECT_TRUE(pickup->activeSelf());
  engine->SetTimeScale(1);
  // 2 + 2.9 = 4.9 s of running time, just short of five; the 0.15 s after it makes 5.05.
  Run(2.9);
  EXPECT_TRUE(pickup->activeSelf());
  Run(0.15);
  EXPECT_FALSE(pickup->activeSelf());
  EXPECT_EQ(engine->pool().CountParked(Pickup()), 1u);
}

TEST_F(HpSpawnTest, ShortWaitsPutSeveralPickupsInTheArena) {
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A", "HpPoints/B"],
          "amountOfItemsToSpawn": 2, "yieldTimeMin": 1, "yieldTimeMax": 1)");
  PlayerController::Hp = 0.5f;
  Run(3.5);
  // The waits end near 1, 2 and 3 s, and the first pickup is not due to leave until about 6 s.
  // Each pickup of a batch has its own wait; two per wait would show six.
  EXPECT_EQ(Shown(), 3u);
}

TEST_F(HpSpawnTest, ATapRecyclesEarlyAndTheReusedCloneGetsAFreshFiveSeconds) {
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A"],
          "amountOfItemsToSpawn": 1, "yieldTimeMin": 1, "yieldTimeMax": 1)");
  PlayerController::Hp = 0.5f;
  while (spawns.empty()) engine->Step(kFrame);
  gloam::SceneObject* pickup = spawns[0].clone;
  Run(0.5);
  engine->pool().Recycle(pickup);  // what a heal tap does
  while (spawns.size() < 2) engine->Step(kFrame);
  PlayerController::Hp = 1;
  ASSERT_EQ(spawns[1].clone, pickup) << "the parked clone comes back";
  const double second = spawns[1].time;
  // Here the reused clone is about four seconds into its second life. A timer left over from the
  // first life would switch it off now.
  Run(spawns[0].time + 5.1 - engine->time());
  EXPECT_TRUE(pickup->activeSelf()) << "the first life's timer ended with the tap";
  Run(second + 5.1 - engine->time());
  EXPECT_FALSE(pickup->activeSelf());
}

TEST_F(HpSpawnTest, ABatchOfNoneNeverSpawns) {
  Load(R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A"],
          "amountOfItemsToSpawn": 0, "yieldTimeMin": 0, "yieldTimeMax": 0)");
  PlayerController::Hp = 0.1f;
  // With no pickups and no waiting time, the spawner's loop must still give up the frame between
  // batches, or Step would not return.
  Run(5);
  EXPECT_TRUE(spawns.empty());
}

struct BadSpawner {
  const char* name;
  const char* fields;
  const char* message;
};

class HpSpawnSceneData : public ::testing::TestWithParam<BadSpawner> {};

TEST_P(HpSpawnSceneData, RejectsWhatTheSpawnerCannotWorkWith) {
  gloam::Engine engine{gloam::EngineOptions{}};
  try {
    engine.LoadSceneFromText("hp.json", SceneWith(GetParam().fields));
    // FAIL returns from the test, so a scene that loads without an error cannot pass unnoticed.
    FAIL() << "loaded";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Hp Spawner"), std::string::npos) << e.what();
  }
}

// Each row breaks one thing: in BoundsReversed 3 is above 2, and in MissingPoint the scene has A
// and B but no C. The first column becomes part of the test's name, so it must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HpSpawnSceneData,
    ::testing::Values(
        BadSpawner{"NoPoints", R"("hpTemplate": "HpPickup", "spawnPoints": [], "yieldTimeMin": 1, "yieldTimeMax": 2)",
                   "at least one spawn point"},
        BadSpawner{"NoTemplate", R"("spawnPoints": ["HpPoints/A"], "yieldTimeMin": 1, "yieldTimeMax": 2)",
                   "hpTemplate"},
        BadSpawner{"BoundsReversed",
                   R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/A"], "yieldTimeMin": 3, "yieldTimeMax": 2)",
                   "yieldTimeMin"},
        BadSpawner{"MissingPoint",
                   R"("hpTemplate": "HpPickup", "spawnPoints": ["HpPoints/C"], "yieldTimeMin": 1, "yieldTimeMax": 2)",
                   "HpPoints/C"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
