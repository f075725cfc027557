/*
 * Checks the two zombie spawners on the built arena: which template and point they draw, how long
 * they wait, how the pace quickens, and what the game mode and the hub's block do to them. Tests
 * build spawners in code, step the engine and read the fixture's spawn records, which come in
 * spawn order with their game times. A spawner reads its fields and the static mode once it runs,
 * so a test sets these before the first step. The last part goes through the scene loader instead,
 * for field binding and for errors on broken lists.
 */
#include <gloamrest/enemies/SpawnManager.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/enemies/SpawnManagerAroundWalls.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include "enemies/SpawnerFixture.h"

using ::testing::Each;
using ::testing::HasSubstr;
using enemiestest::SpawnerTest;
using other::EventManager;
using other::LevelManager;
using other::SpawnManager;
using other::SpawnManagerAroundWalls;

namespace {

// 1/64 is exact in binary, so frame times add up without rounding and a spawn time can be compared
// for equality.
constexpr float kDt = 1.0f / 64;

// --- draws ---------------------------------------------------------------------------

struct DrawCase {
  const char* what;
  std::vector<std::string> templates;
  std::vector<double> shares;  // expected share of each template
};
// gtest finds this by the argument's namespace and labels a failing case with it instead of
// dumping bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.what; }

class SpawnDraws : public SpawnerTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SpawnDraws, TheBossComesOnADrawOfSevenAndTheLastEntryNeverByTheUniformDraw) {
  const DrawCase& c = GetParam();
  std::vector<const gloam::Template*> list;
  for (const std::string& name : c.templates) list.push_back(&PlainTemplate(name));
  // Without waits, thousands of spawns fit into the 10000 frames allowed below.
  SpawnManager* spawner = Manager("Spawner", list, 3, 5, 0, 0);
  std::vector<float> draws;
  // Runs inside the spawn observer, once for each record, so draws[i] belongs to spawns[i]. It
  // relies on the spawner storing its draw before it clones.
  onSpawn = [&] { draws.push_back(spawner->RandomTimer); };

  constexpr std::size_t kSpawns = 4500;
  ASSERT_TRUE(RunUntil([&] { return spawns.size() >= kSpawns; }, 10000 * kDt, kDt));
  // The last frame may bring more than was asked for. Both lists are cut to the same length,
  // because the expected counts below are shares of exactly kSpawns.
  spawns.resize(kSpawns);
  draws.resize(kSpawns);

  std::map<std::string, int> byTemplate;
  std::map<float, int> byPoint;
  for (std::size_t i = 0; i < kSpawns; ++i) {
    ++byTemplate[spawns[i].templateName];
    // The three points stand at x = 5, 15 and 25, so x alone tells them apart.
    ++byPoint[spawns[i].position.x];
    const float r = draws[i];
    EXPECT_EQ(r, std::floor(r));
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 14);
    if (r == 7) {
      EXPECT_EQ(spawns[i].templateName, c.templates[2]) << "a draw of 7 brings the boss";
    }
  }
  for (std::size_t t = 0; t < c.templates.size(); ++t) {
    const double n = kSpawns;
    const double p = c.shares[t];
    // Four standard deviations of a binomial count, plus a half for rounding. For the boss among
    // three templates that is 300 give or take 67. A share of 0 leaves just the half, so D must
    // not come even once.
    const double tolerance = 4 * std::sqrt(n * p * (1 - p)) + 0.5;
    EXPECT_NEAR(byTemplate[c.templates[t]], n * p, tolerance) << c.templates[t];
  }
  EXPECT_EQ(byPoint.size(), 3u);
  // A third is 1500, with a standard deviation of sqrt(1000), about 32, so a point may be off by
  // 126.
  for (const auto& [x, count] : byPoint) EXPECT_NEAR(count, kSpawns / 3.0, 4 * std::sqrt(kSpawns * 2.0 / 9)) << x;
}

// The draw is a whole number from 0 to 14. One in fifteen is a 7 and takes index 2; the other
// fourteen pick evenly among the entries before the last. With three templates A and B get half of
// 14/15 each, 7/15, and the boss 1/15. With four, A, B and the boss get 14/45 each from the even
// pick, and the boss adds 3/45 from the 7 to reach 17/45.
INSTANTIATE_TEST_SUITE_P(
    Lists, SpawnDraws,
    ::testing::Values(DrawCase{"ThreeTemplates", {"A", "B", "Boss"}, {7.0 / 15, 7.0 / 15, 1.0 / 15}},
                      DrawCase{"FourTemplates", {"A", "B", "Boss", "D"}, {14.0 / 45, 14.0 / 45, 17.0 / 45, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpawnerTest, AClonePutsOnThePointsPositionAndRotationAndReusesParkedClones) {
  const gloam::Template& a = PlainTemplate("A");
  SpawnManager* spawner = Manager("Spawner", {&a, &a, &a}, 1, 1, 0.5f, 0.5f);
  ASSERT_EQ(spawner->spawnPoints.size(), 1u);
  const gloam::SceneObject* point = spawner->spawnPoints[0];
  ASSERT_TRUE(RunUntil([&] { return spawns.size() >= 4; }, 5, kDt));
  for (const auto& s : spawns) {
    EXPECT_EQ(s.position, point->transform().position());
    // The points are turned about y alone, so y and w carry the whole rotation.
    EXPECT_NEAR(s.rotation.y, point->transform().rotation().y, 1e-6);
    EXPECT_NEAR(s.rotation.w, point->transform().rotation().w, 1e-6);
  }
  EXPECT_EQ(engine->pool().CountSpawned(a), 0u) << "every clone went back to the pool";
  EXPECT_EQ(engine->pool().CountParked(a), 1u) << "and one clone served every spawn";
}

TEST_F(SpawnerTest, TheWaitIsDrawnBetweenTheBoundsAndABatchEndsWithOneFrame) {
  const gloam::Template& a = PlainTemplate("A");
  Manager("Spawner", {&a, &a, &a}, 1, 2, 1.0f, 2.0f);
  // The spawner's loop starts on the first step, one frame from now, and the first wait counts
  // from there.
  const double started = Now() + kDt;
  Run(60, kDt);
  // A gap is at most about 2.03 s, so even the slowest draws bring some 29 spawns in 60 s.
  ASSERT_GE(spawns.size(), 20u);
  double previous = started;
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    const double wait = spawns[i].time - previous;
    // The second spawn of a batch waits right after the first; the first of the
    // next batch also waits one frame.
    const double frame = i % 2 == 0 && i > 0 ? kDt : 0;
    EXPECT_GE(wait, 1.0 + frame - 1e-9) << i;
    // A wait ends on the first frame at or past its time, which can be up to one frame late.
    EXPECT_LE(wait, 2.0 + frame + kDt) << i;
    previous = spawns[i].time;
  }
}

TEST_F(SpawnerTest, NoSpawnBatchesOfZeroJustWaitFrames) {
  const gloam::Template& a = PlainTemplate("A");
  Manager("Spawner", {&a, &a, &a}, 1, 0, 0, 0);
  Run(5, kDt);
  EXPECT_TRUE(spawns.empty());
  // The spawner's loop is this one routine; had it finished on the empty batch, the count would be
  // 0.
  EXPECT_EQ(engine->pendingRoutines(), 1u) << "still waiting, frame after frame";
}

TEST_F(SpawnerTest, WhileTheHubIsBlockedEachEndingWaitIsLost) {
  const gloam::Template& a = PlainTemplate("A");
  Manager("Spawner", {&a, &a, &a}, 1, 1, 1, 1);
  // Starts the first wait, so that it is already running when the block goes up.
  engine->Step(kDt);
  const double started = Now();
  EventManager::isAllBlock = true;
  Run(1.5f, kDt);
  EXPECT_TRUE(spawns.empty());
  EventManager::isAllBlock = false;
  Run(1.5f, kDt);
  ASSERT_EQ(spawns.size(), 1u);
  // The first wait ends at started + 1, inside the block that lasts until started + 1.5, and is
  // dropped. The next begins a frame later and ends at started + 2 + 1/64. A third would end after
  // the run stops at started + 3, hence a single spawn.
  EXPECT_EQ(spawns[0].time, started + 2 + kDt) << "the lost wait, one frame, then a whole new wait";
}

// --- the pace ----------------------------------------------------------------------------

TEST_F(SpawnerTest, ThePaceRampsDownToItsFloorsButNotOnSpawnPoints2) {
  const gloam::Template& a = PlainTemplate("A");
  // Batches of zero let the pace run on without clones. At 0.015 s less for each second, the
  // minimum takes 2 / 0.015 = 133 s from 4 to 2 and the maximum 3 / 0.015 = 200 s from 6 to 3,
  // both within the 300 s stepped below.
  SpawnManager* ramped = Manager("Spawner", {&a, &a, &a}, 1, 0, 4, 6);
  SpawnManager* fixed = Manager(SpawnManager::kFixedPaceName, {&a, &a, &a}, 1, 0, 4, 6);
  constexpr float kCoarse = 0.5f;
  double minAtFloor = -1;
  double maxAtFloor = -1;
  for (int i = 0; i < 600; ++i) {
    engine->Step(kCoarse);
    if (minAtFloor < 0 && ramped->yieldTimeMin <= 2) minAtFloor = Now();
    if (maxAtFloor < 0 && ramped->yieldTimeMax <= 3) maxAtFloor = Now();
  }
  EXPECT_NEAR(minAtFloor, 2.0 / 0.015, kCoarse);
  EXPECT_NEAR(maxAtFloor, 3.0 / 0.015, kCoarse);
  EXPECT_LE(ramped->yieldTimeMin, 2);
  // One 0.5 s step lowers a bound by 0.0075, so it can come to rest below its floor by less than
  // that; 1e-4 covers float error.
  EXPECT_GT(ramped->yieldTimeMin, 2 - 0.015f * kCoarse - 1e-4f) << "stops on the tick that reaches it";
  EXPECT_LE(ramped->yieldTimeMax, 3);
  EXPECT_GT(ramped->yieldTimeMax, 3 - 0.015f * kCoarse - 1e-4f);
  EXPECT_EQ(fixed->yieldTimeMin, 4);
  EXPECT_EQ(fixed->yieldTimeMax, 6);
  EXPECT_TRUE(spawns.empty());

  // Reset is what scene data may bind to a control.
  const gloam::TypeInfo* info = gloam::ComponentRegistry::Global().Find("other::SpawnManager");
  ASSERT_NE(info, nullptr);
  const gloam::MethodInfo* reset = info->FindMethod("Reset");
  ASSERT_NE(reset, nullptr);
  // Brings back the 4 and 6 that Manager wrote after AddComponent, so the spawner has to note its
  // starting pace later than its creation but before the ramp lowers it.
  reset->invoke(*ramped, {});
  EXPECT_EQ(ramped->yieldTimeMin, 4);
  EXPECT_EQ(ramped->yieldTimeMax, 6);
}

// --- modes -------------------------------------------------------------------------------

TEST_F(SpawnerTest, BossesOnlyModeBringsOnlyBossesAndSilencesSpawnPoints2AndTheWallSpawners) {
  // SetUp has put the mode back to 0, so it is set here, ahead of the first step on which the
  // second spawner switches itself off.
  LevelManager::mode = 1;
  const gloam::Template& a = PlainTemplate("A");
  const gloam::Template& b = PlainTemplate("B");
  const gloam::Template& boss = PlainTemplate("Boss");
  const gloam::Template& jumper = PlainTemplate("Jumper");
  Manager("Spawner", {&a, &b, &boss}, 2, 1, 0.1f, 0.2f);
  SpawnManager* second = Manager(SpawnManager::kFixedPaceName, {&a, &b, &boss}, 2, 1, 0.1f, 0.2f);
  Walls("Walls", &jumper, 2, 1, 0.1f, 0.2f);
  engine->Step(kDt);
  EXPECT_FALSE(second->gameObject().activeSelf()) << "off from its first step";
  Run(20, kDt);
  ASSERT_GT(spawns.size(), 50u);
  std::vector<std::string> names;
  for (const auto& s : spawns) names.push_back(s.templateName);
  // With this list a boss normally comes on one draw in fifteen, so more than fifty in a row are
  // not luck. A single Jumper would fail this as well, which covers the wall spawner.
  EXPECT_THAT(names, Each(std::string("Boss")));
}

TEST_F(SpawnerTest, ClassicModeRunsEverySpawnerIncludingSpawnPoints2AndTheWalls) {
  const gloam::Template& a = PlainTemplate("A");
  const gloam::Template& jumper = PlainTemplate("Jumper");
  Manager(SpawnManager::kFixedPaceName, {&a, &a, &a}, 1, 1, 0.5f, 0.5f);
  SpawnManagerAroundWalls* walls = Walls("Walls", &jumper, 2, 2, 1, 1);
  Run(10.2f, kDt);
  std::map<std::string, int> byTemplate;
  for (const auto& s : spawns) ++byTemplate[s.templateName];
  // 0.5 s plus the frame between batches makes 19 spawns in 10.2 s; the bound leaves room for one
  // fewer.
  EXPECT_GE(byTemplate["A"], 18);
  EXPECT_GE(byTemplate["Jumper"], 9);
  // Each jumper of a batch has its own one-second wait, so nine or ten fit into 10.2 s; two per
  // wait would make about twenty.
  EXPECT_LE(byTemplate["Jumper"], 10);
  for (const auto& s : spawns) {
    if (s.templateName != "Jumper") continue;
    const bool onAPoint = s.position == walls->spawnPoints[0]->transform().position() ||
                          s.position == walls->spawnPoints[1]->transform().position();
    EXPECT_TRUE(onAPoint);
  }
}

TEST_F(SpawnerTest, TheWallSpawnerSkipsWhileTheHubIsBlocked) {
  const gloam::Template& jumper = PlainTemplate("Jumper");
  Walls("Walls", &jumper, 1, 1, 1, 1);
  engine->Step(kDt);
  EventManager::isAllBlock = true;
  Run(3, kDt);
  EXPECT_TRUE(spawns.empty());
  EventManager::isAllBlock = false;
  Run(0.5f, kDt);
  // Waits that ended under the block are not made up for: 3.5 s of one-second waits bring one
  // jumper, not three.
  EXPECT_EQ(spawns.size(), 1u);
}

TEST_F(SpawnerTest, ASpawnerPutTogetherInCodeWithBrokenListsSaysSoAndSpawnsNothing) {
  const gloam::Template& a = PlainTemplate("A");
  // Lists set in code do not pass the scene loader's checks, so the spawners must look at them
  // again when they run. With a batch of one and no wait, a working spawner would have brought
  // clones well within the second.
  Manager("Short", {&a, &a}, 1, 1, 0, 0);
  Walls("Pointless", &a, 0, 1, 0, 0);
  Run(1, kDt);
  EXPECT_TRUE(spawns.empty());
  EXPECT_TRUE(engine->log().Contains("other::SpawnManager on 'Short': mobTemplates needs at least three"));
  EXPECT_TRUE(engine->log().Contains("other::SpawnManagerAroundWalls on 'Pointless': spawnPoints needs"));
}

// --- scene data --------------------------------------------------------------------------

TEST(SpawnerSceneData, BindsEveryField) {
  // There is no arena here to put back the statics that earlier tests may have changed.
  enemiestest::ResetStatics();
  gloam::Engine engine{gloam::EngineOptions{}};
  // "./P1" is looked up from the spawner's own object and "Spawner/P1" from the top of the scene.
  // mobTemplates is a list on SpawnManager but a single template on the wall spawner.
  engine.LoadSceneFromText("spawners.json", R"({
    "templates": [{"name": "A"}, {"name": "B"}, {"name": "Boss"}, {"name": "J"}],
    "objects": [
      {"name": "Spawner", "components": [{"type": "other::SpawnManager", "fields": {
        "mobTemplates": ["A", "B", "Boss"], "spawnPoints": ["./P1", "./P2"], "amountOfEnemiesToSpawn": 3,
        "yieldTimeMin": 1.5, "yieldTimeMax": 3.5, "RandomTimer": 0}}],
       "children": [{"name": "P1", "position": [1, 0, 2]}, {"name": "P2"}]},
      {"name": "Walls", "components": [{"type": "other::SpawnManagerAroundWalls", "fields": {
        "mobTemplates": "J", "spawnPoints": ["Spawner/P1"], "amountOfEnemiesToSpawn": 1,
        "yieldTimeMin": 8, "yieldTimeMax": 14}}]}
    ]})");
  // The engine is not stepped, so the bounds still hold what the loader wrote, untouched by the
  // ramp.
  auto* spawner = engine.Find("Spawner")->GetComponent<SpawnManager>();
  ASSERT_EQ(spawner->mobTemplates.size(), 3u);
  EXPECT_EQ(spawner->mobTemplates[2]->name(), "Boss");
  EXPECT_EQ(spawner->spawnPoints[0], engine.Find("Spawner/P1"));
  EXPECT_EQ(spawner->amountOfEnemiesToSpawn, 3);
  EXPECT_FLOAT_EQ(spawner->yieldTimeMin, 1.5f);
  EXPECT_FLOAT_EQ(spawner->yieldTimeMax, 3.5f);
  auto* walls = engine.Find("Walls")->GetComponent<SpawnManagerAroundWalls>();
  EXPECT_EQ(walls->mobTemplates->name(), "J");
  EXPECT_EQ(walls->spawnPoints.size(), 1u);
  EXPECT_FLOAT_EQ(walls->yieldTimeMax, 14);
}

struct BadSpawner {
  const char* what;
  const char* component;  // JSON of one component
  const char* message;
};
void PrintTo(const BadSpawner& c, std::ostream* os) { *os << c.what; }

class SpawnerSceneErrors : public ::testing::TestWithParam<BadSpawner> {};

TEST_P(SpawnerSceneErrors, BrokenListsAreLoadErrorsNamingTheObject) {
  enemiestest::ResetStatics();
  gloam::Engine engine{gloam::EngineOptions{}};
  // The child P makes "./P" a valid point, so a row that uses it fails for its own mistake and not
  // for a missing path.
  const std::string scene = std::string(R"({"templates": [{"name": "A"}], "objects": [
      {"name": "Spawner", "components": [)") + GetParam().component + R"(], "children": [{"name": "P"}]}]})";
  try {
    engine.LoadSceneFromText("bad.json", scene);
    FAIL() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("bad.json"));
    EXPECT_THAT(e.what(), HasSubstr("Spawner"));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

// NullTemplate and NullSpawnPoint hold enough entries to pass the count checks, so it is the null
// that gets them refused. A list left out counts as empty, hence "has 0". The last two rows reach
// other spawner types by their registered names.
INSTANTIATE_TEST_SUITE_P(
    Table, SpawnerSceneErrors,
    ::testing::Values(
        BadSpawner{"TwoTemplates",
                   R"({"type": "other::SpawnManager", "fields": {"mobTemplates": ["A", "A"], "spawnPoints": ["./P"]}})",
                   "mobTemplates needs at least three templates (the boss at index 2), has 2"},
        BadSpawner{"NoTemplates", R"({"type": "other::SpawnManager", "fields": {"spawnPoints": ["./P"]}})",
                   "has 0"},
        BadSpawner{"NullTemplate",
                   R"({"type": "other::SpawnManager", "fields": {"mobTemplates": ["A", null, "A"], "spawnPoints": ["./P"]}})",
                   "mobTemplates must not hold null"},
        BadSpawner{"NoSpawnPoint",
                   R"({"type": "other::SpawnManager", "fields": {"mobTemplates": ["A", "A", "A"], "spawnPoints": []}})",
                   "spawnPoints needs at least one spawn point"},
        BadSpawner{"NullSpawnPoint",
                   R"({"type": "other::SpawnManager", "fields": {"mobTemplates": ["A", "A", "A"], "spawnPoints": [null]}})",
                   "spawnPoints must not hold null"},
        BadSpawner{"WallsWithoutTemplate",
                   R"({"type": "other::SpawnManagerAroundWalls", "fields": {"spawnPoints": ["./P"]}})",
                   "mobTemplates must name the template to clone"},
        BadSpawner{"WallsWithoutPoints", R"({"type": "other::SpawnManagerAroundWalls", "fields": {"mobTemplates": "A"}})",
                   "spawnPoints needs at least one spawn point"},
        BadSpawner{"TelekinesisWithoutItsZombie", R"({"type": "other::ZombieTelekinesisSpawn", "fields": {"yieldTimeMin": 1}})",
                   "zombieTelekinesis must name"},
        BadSpawner{"WavesWithoutHazard", R"({"type": "other::Spawning", "fields": {"hazardCount": 3}})",
                   "hazard must name the template to clone"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
