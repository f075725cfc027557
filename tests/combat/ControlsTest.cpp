/*
 * Plays mouse and touch input into a small scene and checks what swipes and taps do to zombies,
 * bosses, the telekinetic zombie and pickups. The fixture loads the scene, Spawn places a target
 * before the camera, and Swipe or Tap sends a press and a release with an engine step after each.
 * Results are read from the zombie's flags, the triggers recorded on the hands, the hit label and
 * the event counts. Much of the game state is static, so SetUp resets it before the scene loads.
 */
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/combat/Controls.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>
#include "combat/HubEar.h"

using combattest::HubEar;
using ::testing::HasSubstr;

namespace {

// A camera at (0, 1, -10) looking along +z at a row of targets on z = 0;
// zombies stand still (agents of speed 0) so a press and a release aim alike.
constexpr const char* kScene = R"({
  "assets": {"animations": [{"name": "hitPulse", "length": 0.3}]},
  "templates": [
    {"name": "Plain", "tag": "Zombie", "components": [
      {"type": "AI::ZombieUsual"}, {"type": "AI::ZombieAttack"},
      {"type": "NavMeshAgent", "fields": {"speed": 0}}, {"type": "Animator"},
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]},
    {"name": "Jumper", "tag": "ZombieJump", "components": [
      {"type": "AI::ZombieJump", "fields": {"currentSide": 1}}, {"type": "AI::ZombieAttack"},
      {"type": "NavMeshAgent", "fields": {"speed": 0}}, {"type": "Animator"},
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]},
    {"name": "JumperRight", "tag": "ZombieJumpRight", "components": [
      {"type": "AI::ZombieJump", "fields": {"currentSide": 1}}, {"type": "AI::ZombieAttack"},
      {"type": "NavMeshAgent", "fields": {"speed": 0}}, {"type": "Animator"},
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]},
    {"name": "Boss", "tag": "ZombieBoss", "components": [
      {"type": "AI::ZombieBoss"}, {"type": "AI::ZombieAttack"},
      {"type": "NavMeshAgent", "fields": {"speed": 0}}, {"type": "Animator"},
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]},
    {"name": "Pickup", "tag": "Hp", "components": [
      {"type": "other::HpItem"}, {"type": "SphereCollider", "fields": {"center": [0, 1, 0], "radius": 0.5}}]},
    {"name": "Telekinetic", "tag": "ZombieTelekinesis", "components": [
      {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [1, 2, 1]}}]},
    {"name": "Crate", "components": [{"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [1, 2, 1]}}]},
    {"name": "LowerCase", "tag": "zombie", "components": [
      {"type": "AI::ZombieUsual"}, {"type": "AI::ZombieAttack"},
      {"type": "NavMeshAgent", "fields": {"speed": 0}}, {"type": "Animator"},
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]},
    {"name": "Hollow", "tag": "Zombie", "components": [
      {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [1, 2, 1]}}]}
  ],
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}, {"type": "Animator"}]},
    {"name": "Hands", "position": [0, 1, -40], "components": [{"type": "Animator"}]},
    {"name": "Player", "components": [{"type": "AI::PlayerController", "fields": {"animatorCamera": "Main Camera"}}]},
    {"name": "HitFx", "components": [{"type": "ClipPlayer", "fields": {"clip": "hitPulse"}}]},
    {"name": "Canvas", "children": [{"name": "HitLabel", "components": [{"type": "UI::Text"}]}]},
    {"name": "Input", "components": [{"type": "other::Controls", "fields": {
      "anim": "Hands", "hitLabel": "Canvas/HitLabel", "hitAnimation": "HitFx"}}]}
  ]})";

// The two input routes a case can take; the same expectations hold for both.
enum class Path { Mouse, Touch };
const char* ToString(Path p) { return p == Path::Mouse ? "Mouse" : "Touch"; }

class ControlsTest : public ::testing::Test {
protected:
  static constexpr float kFrame = 1.0f / 60;

  // The static game state outlives each engine, so a test would otherwise start with the energy,
  // health or block flag left by the one before it. The slider pointer is cleared because it could
  // still point into a destroyed scene.
  void SetUp() override {
    other::EventManager::isAllBlock = false;
    other::LevelManager::nameEnergy.reset();
    other::LevelManager::currentLevel = other::Level::Forest;
    AI::PlayerController::Hp = 1;
    AI::PlayerController::isDead = false;
    AI::PlayerController::hpSlider = nullptr;
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    // Turned on before the scene loads, so that TriggersSet can later count what was set on the
    // hands.
    engine->KeepAnimatorChanges(true);
    engine->LoadSceneFromText("controls.json", kScene);
    engine->Step(kFrame);
    // These three pointers are borrowed from the scene and are valid only until TearDown resets
    // the engine.
    controls = engine->Find("Input")->GetComponent<other::Controls>();
    hands = engine->Find("Hands")->GetComponent<gloam::Animator>();
    label = engine->Find("Canvas/HitLabel")->GetComponent<gloam::ui::Text>();
  }
  // Drops the engine while the fixture's other members still exist, then clears the block flag so
  // that no later suite inherits it.
  void TearDown() override {
    engine.reset();
    other::EventManager::isAllBlock = false;
  }

  // Takes a clone from the pool, turned 180 degrees to face the camera, and steps one frame. That
  // step matters to callers: a press already made is held for one frame longer, and with a time
  // scale of 1 game time moves on.
  gloam::SceneObject* Spawn(const char* templateName, gloam::Vector3 at) {
    const gloam::Template* t = engine->activeScene().FindTemplate(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    gloam::SceneObject* clone = engine->pool().Spawn(*t, at, gloam::Quaternion::Euler(0, 180, 0));
    engine->Step(kFrame);  // its first step
    return clone;
  }
  // Where the middle of a target shows on the screen.
  gloam::Vector3 ScreenOf(const gloam::SceneObject* o) {
    // The templates centre their colliders at height 1, so the point is raised by 1 from the
    // object's feet. Call this after the target has stopped moving, as it uses the current
    // position.
    return engine->mainCamera()->WorldToScreenPoint(o->transform().position() + gloam::Vector3{0, 1, 0});
  }
  // Only hands the press to the engine's input; the caller must step for it to be acted on.
  // `finger` matters for touches alone.
  void Press(Path path, float x, float y, int finger = 1) {
    if (path == Path::Mouse)
      engine->input().PressMouse(x, y);
    else
      engine->input().BeginTouch(finger, x, y);
  }
  void Release(Path path, float x, float y, int finger = 1) {
    if (path == Path::Mouse)
      engine->input().ReleaseMouse(x, y);
    else
      engine->input().EndTouch(finger, x, y);
  }
  // Press at `from`, a frame, release `dx` pixels to the side, a frame.
  void Swipe(gloam::Vector3 from, float dx, Path path = Path::Mouse) {
    // The step between press and release puts them in different frames. The release keeps the same
    // y, so `dx` is the whole movement.
    Press(path, from.x, from.y);
    engine->Step(kFrame);
    Release(path, from.x + dx, from.y);
    engine->Step(kFrame);
  }
  // A tap is a swipe with no sideways movement, released exactly where it was pressed.
  void Tap(const gloam::SceneObject* o, Path path = Path::Mouse) { Swipe(ScreenOf(o), 0, path); }
  void Run(float seconds) {
    // Counts frames, not game time, so it also ends when the time scale is 0. The small slack
    // keeps rounding in the float sum from adding an extra frame.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine->Step(kFrame);
  }
  // Counts over the whole test, since the recorded changes are not cleared between swipes. Changes
  // of another kind are skipped before the name is read.
  int TriggersSet(const char* name) const {
    int n = 0;
    for (const auto& c : hands->changes())
      if (c.kind == gloam::Animator::Change::Kind::SetTrigger && *c.name == name) ++n;
    return n;
  }
  // The lookup by base type finds the usual, jumping and boss zombies alike. The object must have
  // such a component, so this cannot be used on a Crate, Hollow, Telekinetic or Pickup.
  static AI::Zombie& ZombieOn(gloam::SceneObject* o) { return *o->GetComponent<AI::Zombie>(); }
  bool HitPulsePlaying() const { return engine->Find("HitFx")->GetComponent<gloam::ClipPlayer>()->isPlaying(); }

  std::unique_ptr<gloam::Engine> engine;
  other::Controls* controls = nullptr;
  gloam::Animator* hands = nullptr;
  gloam::ui::Text* label = nullptr;
  // The three ears count how often their events are raised, starting afresh with each test's
  // fixture.
  HubEar useEnergy{other::EventManager::UseEnergyEvent};
  HubEar heal{other::EventManager::HealEvent};
  HubEar freed{other::EventManager::KillZombieTelekinesisEvent};
};

// --- swipes ----------------------------------------------------------------------

struct SwipeCase {
  const char* templateName;
  // Pixels from press to release: positive is right, negative is left, and 0 is a tap.
  float dx;
  Path path;
  friend void PrintTo(const SwipeCase& c, std::ostream* os) {
    *os << c.templateName << " dx " << c.dx << " by " << ToString(c.path);
  }
};

// Builds names such as PlainRightMouse, because GoogleTest accepts only letters, digits and
// underscores. The size of `dx` is not in the name, so two cases with the same template, direction
// and path would clash.
std::string SwipeName(const ::testing::TestParamInfo<SwipeCase>& info) {
  const SwipeCase& c = info.param;
  const char* way = c.dx > 0 ? "Right" : c.dx < 0 ? "Left" : "Still";
  return std::string(c.templateName) + way + ToString(c.path);
}

class SwipeOn : public ControlsTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeOn, TheSignOfTheMovementChoosesTheKnockOrder) {
  const SwipeCase& c = GetParam();
  // All the templates start 3.6 above the ground, which only matters to the jumpers.
  gloam::SceneObject* zombie = Spawn(c.templateName, {0, 3.6f, 0});
  Run(0.5f);  // a jumper lands and becomes pickable; the others stand
  // The screen point is worked out after the run, because a jumper is no longer where it was
  // spawned.
  Swipe(ScreenOf(zombie), c.dx, c.path);

  AI::Zombie& z = ZombieOn(zombie);
  // Only the sign counts: the cases with 1 and -1 pixel must knock just as those with 80 do. With
  // 0 neither flag may be set.
  EXPECT_EQ(z.Right, c.dx > 0);
  EXPECT_EQ(z.Left, c.dx < 0);
  EXPECT_FALSE(z.Down);
  EXPECT_EQ(TriggersSet("Right"), c.dx > 0 ? 1 : 0);
  EXPECT_EQ(TriggersSet("Left"), c.dx < 0 ? 1 : 0);
  // A tap on an ordinary zombie costs no energy and moves no hand.
  EXPECT_EQ(useEnergy.count, c.dx != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SwipeOn,
    ::testing::Values(SwipeCase{"Plain", 80, Path::Mouse}, SwipeCase{"Plain", -80, Path::Mouse},
                      SwipeCase{"Plain", 0, Path::Mouse}, SwipeCase{"Plain", 1, Path::Touch},
                      SwipeCase{"Plain", -1, Path::Touch}, SwipeCase{"Plain", 0, Path::Touch},
                      SwipeCase{"Jumper", 120, Path::Mouse}, SwipeCase{"Jumper", -120, Path::Touch},
                      SwipeCase{"JumperRight", 50, Path::Touch}, SwipeCase{"JumperRight", -50, Path::Mouse},
                      SwipeCase{"JumperRight", 0, Path::Mouse}),
    SwipeName);

TEST_F(ControlsTest, ThePressRayDecidesWhatTheReleaseHits) {
  gloam::SceneObject* zombie = Spawn("Plain", {0, 0, 0});
  const gloam::Vector3 on = ScreenOf(zombie);

  // Dragged off the zombie: still hit along the press ray.
  Swipe(on, 600);
  EXPECT_TRUE(ZombieOn(zombie).Right);

  // The second zombie stands 4 units aside, clear of the one already hit.
  gloam::SceneObject* other = Spawn("Plain", {4, 0, 0});
  const gloam::Vector3 beside = ScreenOf(other) + gloam::Vector3{300, 0, 0};
  // Pressed on empty ground, released over the zombie: nothing along the press ray.
  Swipe(beside, ScreenOf(other).x - beside.x);
  // The movement is 300 pixels to the left, so a ray from the release point would have set Left.
  EXPECT_FALSE(ZombieOn(other).Left);
  EXPECT_FALSE(ZombieOn(other).Right);
  // The one use comes from the first swipe; the miss adds none.
  EXPECT_EQ(useEnergy.count, 1);
}

TEST_F(ControlsTest, TheRayIsCastAtTheReleaseAgainstWhatStandsThereThen) {
  gloam::SceneObject* leaving = Spawn("Plain", {-3, 0, 0});
  // Kept from before the recycling, so the release is still aimed at where the zombie stood.
  const gloam::Vector3 at = ScreenOf(leaving);
  Press(Path::Mouse, at.x, at.y);
  engine->Step(kFrame);
  engine->pool().Recycle(leaving);  // gone before the finger lifts
  Release(Path::Mouse, at.x + 50, at.y);
  engine->Step(kFrame);
  EXPECT_FALSE(ZombieOn(leaving).Right);

  // The height of 1 matches what ScreenOf adds, so this is the middle of a zombie that will stand
  // at (3, 0, 0).
  const gloam::Vector3 empty = engine->mainCamera()->WorldToScreenPoint({3, 1, 0});
  Press(Path::Touch, empty.x, empty.y);
  engine->Step(kFrame);
  gloam::SceneObject* arriving = Spawn("Plain", {3, 0, 0});  // walks into the press line
  Release(Path::Touch, empty.x - 50, empty.y);
  engine->Step(kFrame);
  EXPECT_TRUE(ZombieOn(arriving).Left);
  // Only the arriving zombie cost energy.
  EXPECT_EQ(useEnergy.count, 1);
}

TEST_F(ControlsTest, OfTwoTouchesBegunInOneFrameTheLaterSetsTheRayAndTheStart) {
  gloam::SceneObject* first = Spawn("Plain", {-3, 0, 0});
  gloam::SceneObject* second = Spawn("Plain", {3, 0, 0});
  const gloam::Vector3 a = ScreenOf(first);
  const gloam::Vector3 b = ScreenOf(second);
  // Both touches begin before the same step, so the order of these calls decides which one is
  // later.
  engine->input().BeginTouch(1, a.x, a.y);
  engine->input().BeginTouch(2, b.x, b.y);
  engine->Step(kFrame);
  // The first finger lifts left of where the second began: a leftward swipe on the second zombie.
  engine->input().EndTouch(1, b.x - 10, a.y);
  engine->Step(kFrame);

  // From the second start the movement is -10 pixels, which is left. Measured from the first
  // finger's own start it would be a long way to the right, so the flags tell the two apart.
  EXPECT_TRUE(ZombieOn(second).Left);
  EXPECT_FALSE(ZombieOn(second).Right);
  EXPECT_FALSE(ZombieOn(first).Left || ZombieOn(first).Right);
}

TEST_F(ControlsTest, OnlyTheFirstShapeAlongTheRayCountsAndTagsCompareExactly) {
  gloam::SceneObject* hidden = Spawn("Plain", {0, 0, 0});
  // At z = -3 the crate is nearer to the camera at z = -10, and having no tag it absorbs the swipe
  // instead of passing it on.
  gloam::SceneObject* crate = Spawn("Crate", {0, 0, -3});  // in front of it
  Swipe(ScreenOf(hidden), 100);
  EXPECT_FALSE(ZombieOn(hidden).Right);

  engine->pool().Recycle(crate);
  // This one has the same components as Plain and differs only in the case of its tag, so the tag
  // alone makes the swipe fail.
  gloam::SceneObject* lower = Spawn("LowerCase", {4, 0, 0});
  Swipe(ScreenOf(lower), 100);
  EXPECT_FALSE(ZombieOn(lower).Right);
  // Covers both swipes, as neither may have spent energy.
  EXPECT_EQ(useEnergy.count, 0);
  EXPECT_EQ(TriggersSet("Right"), 0);
}

TEST_F(ControlsTest, ATaggedObjectWithoutItsZombieIsIgnoredWhole) {
  // Hollow has the right tag and a collider but no zombie component. The swipe must do nothing at
  // all: no energy is spent and the hands do not move for a knock that cannot happen.
  gloam::SceneObject* hollow = Spawn("Hollow", {0, 0, 0});
  Swipe(ScreenOf(hollow), 100);
  EXPECT_EQ(useEnergy.count, 0);
  EXPECT_EQ(TriggersSet("Right"), 0);
}

TEST_F(ControlsTest, AReleaseBeforeAnyPressPicksNothing) {
  // The world origin, where an unmade ray would start, lies inside this zombie.
  gloam::SceneObject* zombie = Spawn("Plain", {0, 0, 0});
  const gloam::Vector3 at = ScreenOf(zombie);
  // No press has been made in this engine, so there is no ray or start point to use.
  Release(Path::Mouse, at.x, at.y);
  engine->Step(kFrame);
  EXPECT_FALSE(ZombieOn(zombie).Right || ZombieOn(zombie).Left);
  EXPECT_EQ(useEnergy.count, 0);
}

TEST_F(ControlsTest, InputWorksWithGameTimeStopped) {
  gloam::SceneObject* zombie = Spawn("Plain", {0, 0, 0});
  // Stopped only after Spawn, so the zombie's first step still runs at normal speed.
  engine->SetTimeScale(0);
  Swipe(ScreenOf(zombie), -40);
  EXPECT_TRUE(ZombieOn(zombie).Left);
  EXPECT_EQ(useEnergy.count, 1);
}

// --- bosses ----------------------------------------------------------------------

struct BossCase {
  const char* name;
  // Empty stands for a level where no energy has been chosen; it counts like Blue, one per tap.
  std::optional<std::string> energy;
  // What one tap adds to the shared count.
  int step;
  // Includes the tap that fells the boss. A count of 15 is not enough: steps of 1 need 16 taps,
  // steps of 5 reach 20 on the 4th, and steps of 3 reach 18 on the 6th.
  int tapsToFall;
  friend void PrintTo(const BossCase& c, std::ostream* os) { *os << c.name; }
};

class BossTaps : public ControlsTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(BossTaps, TheEnergyDecidesHowMuchATapCounts) {
  const BossCase& c = GetParam();
  // SetUp has cleared the energy, so it is set here, before the first tap.
  other::LevelManager::nameEnergy = c.energy;
  gloam::SceneObject* boss = Spawn("Boss", {0, 0, 0});

  // Runs every tap but the last. For Black that is five taps, with the label going from Hit3 to
  // Hit15 while the boss stays up.
  for (int tap = 1; tap < c.tapsToFall; ++tap) {
    // Odd taps use the mouse and even ones a touch, which shows that both feed one count.
    Tap(boss, tap % 2 ? Path::Mouse : Path::Touch);
    EXPECT_EQ(label->text, "Hit" + std::to_string(tap * c.step)) << "tap " << tap;
    EXPECT_EQ(controls->countTouch, tap * c.step);
    EXPECT_TRUE(HitPulsePlaying());
    EXPECT_FALSE(ZombieOn(boss).Down);
  }
  // Energy is paid once, for the fall, and not for each tap.
  EXPECT_EQ(useEnergy.count, 0);

  // The last tap clears the count and the label together, so the next boss starts from zero.
  Tap(boss);
  EXPECT_TRUE(ZombieOn(boss).Down);
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(controls->countTouch, 0);
  EXPECT_EQ(useEnergy.count, 1);
  EXPECT_EQ(TriggersSet("Down"), 1);
}

// The name generator passes `name` through unchanged, so each must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Controls, BossTaps,
                         ::testing::Values(BossCase{"NoEnergyYet", std::nullopt, 1, 16},
                                           BossCase{"Blue", "Blue", 1, 16}, BossCase{"Red", "Red", 5, 4},
                                           BossCase{"Black", "Black", 3, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, RedTapsReadHit5Hit10Hit15) {
  other::LevelManager::nameEnergy = "Red";
  gloam::SceneObject* boss = Spawn("Boss", {0, 0, 0});
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Tap(boss);
    seen.push_back(label->text);
  }
  // The fourth tap brings the count to 20, but that number is not shown, because the fall empties
  // the label in the same tap.
  EXPECT_THAT(seen, ::testing::ElementsAre("Hit5", "Hit10", "Hit15", ""));
}

TEST_F(ControlsTest, OneCountIsSharedByAllBosses) {
  gloam::SceneObject* first = Spawn("Boss", {-3, 0, 0});
  gloam::SceneObject* second = Spawn("Boss", {3, 0, 0});
  // With no energy set each tap adds 1, so the two loops leave the count at 10 + 5 = 15, one short
  // of a fall.
  for (int i = 0; i < 10; ++i) Tap(first);
  for (int i = 0; i < 5; ++i) Tap(second);
  EXPECT_FALSE(ZombieOn(second).Down);
  // The 16th tap overall fells the boss it lands on, though that boss has taken only 6 and the
  // other 10.
  Tap(second);
  EXPECT_TRUE(ZombieOn(second).Down);
  EXPECT_FALSE(ZombieOn(first).Down);
}

TEST_F(ControlsTest, TheBossLabelClearsOnlyAfterTwoSecondsOfGameTime) {
  gloam::SceneObject* boss = Spawn("Boss", {0, 0, 0});
  Tap(boss);
  Tap(boss);
  // Together with the 0.2 s run below, this brackets the two-second limit at about 1.9 and 2.1 s
  // of game time.
  Run(1.9f);
  EXPECT_EQ(label->text, "Hit2");
  engine->SetTimeScale(0);
  // Ten seconds' worth of frames, far past the limit if frames were counted.
  Run(10);
  EXPECT_EQ(label->text, "Hit2") << "no game time passes at a time scale of 0";
  engine->SetTimeScale(1);
  Run(0.2f);
  EXPECT_EQ(label->text, "");
}

// --- the telekinetic zombie and pickups -------------------------------------------

TEST_F(ControlsTest, TapsOnTheTelekineticZombieCountOnlyWhileItHoldsThePlayer) {
  other::LevelManager::nameEnergy = "Red";  // energy does not shorten it
  gloam::SceneObject* boss = Spawn("Boss", {-3, 0, 0});
  gloam::SceneObject* holder = Spawn("Telekinetic", {3, 0, 0});
  // Leaves a boss label and count in place, so that the next tap can be seen to change neither the
  // label nor the telekinesis count.
  Tap(boss);
  Tap(holder);
  EXPECT_EQ(controls->countHitZombieTelekinesis, 0);
  EXPECT_EQ(label->text, "Hit5") << "a tap before the hold leaves the label";

  // This flag stands for the hold, and taps on the holder count only while it is set.
  other::EventManager::isAllBlock = true;
  for (int i = 1; i <= 20; ++i) {
    Tap(holder, i % 2 ? Path::Touch : Path::Mouse);
    // The telekinesis label has a space before the number, unlike the boss label, and counts by 1
    // even with Red.
    EXPECT_EQ(label->text, "Hit " + std::to_string(i));
  }
  EXPECT_EQ(freed.count, 0);
  EXPECT_EQ(controls->countHitZombieTelekinesis, 20);

  // Twenty taps leave the player held; the 21st raises the freeing event once and resets count and
  // label. No energy is spent on the way.
  Tap(holder);
  EXPECT_EQ(freed.count, 1);
  EXPECT_EQ(controls->countHitZombieTelekinesis, 0);
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(useEnergy.count, 0);
}

TEST_F(ControlsTest, APendingTelekinesisCountKeepsTheLabel) {
  gloam::SceneObject* holder = Spawn("Telekinetic", {0, 0, 0});
  other::EventManager::isAllBlock = true;
  Tap(holder);
  Tap(holder);
  other::EventManager::isAllBlock = false;  // the hold ended by an again or a save-me
  // Well beyond the two seconds after which a boss label would clear.
  Run(5);
  EXPECT_EQ(label->text, "Hit 2");
  other::EventManager::isAllBlock = true;
  // The count was kept when the flag dropped, so this tap is the third and not the first.
  Tap(holder);
  EXPECT_EQ(label->text, "Hit 3") << "the next hold goes on from the count";
}

TEST_F(ControlsTest, ATapOnAPickupRecyclesItThenHeals) {
  AI::PlayerController::Hp = 0.3f;
  gloam::SceneObject* pickup = Spawn("Pickup", {0, 0, 0});
  bool parkedFirst = false;
  // A second listener on the heal event notes, at the moment of the raise, whether the pickup is
  // already inactive. `parkedFirst` would stay false if healing came first or not at all.
  HubEar healing{other::EventManager::HealEvent, [&] { parkedFirst = !pickup->activeSelf(); }};
  Tap(pickup);
  EXPECT_EQ(heal.count, 1);
  EXPECT_TRUE(parkedFirst);
  EXPECT_FLOAT_EQ(AI::PlayerController::Hp, 1.0f);
  // The pickup goes back to the pool for reuse and is not destroyed.
  EXPECT_EQ(engine->pool().CountParked(*engine->activeScene().FindTemplate("Pickup")), 1u);
}

TEST(ControlsData, TheLabelTheHandsAndTheHitClipAreRequired) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // A plain EXPECT_THROW would not let the test read the message, which must name both missing
  // fields at once as well as the object that lacks them.
  try {
    engine.LoadSceneFromText("broken.json", R"({"objects": [
      {"name": "Hands", "components": [{"type": "Animator"}]},
      {"name": "Input", "components": [{"type": "other::Controls", "fields": {"anim": "Hands"}}]}]})");
    // Reached only if loading succeeds, and then the test fails instead of passing without a
    // check.
    FAIL() << "loaded without a label and a hit clip";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("hitLabel"));
    EXPECT_THAT(e.what(), HasSubstr("hitAnimation"));
    EXPECT_THAT(e.what(), HasSubstr("Input"));
  }
}

}  // namespace
