// Each match fact staged in the forest scene and read back: what it names and
// carries, against what the game did.
#include <functional>

#include <gloamrest/combat/Controls.h>
#include <gloamrest/combat/SkillActive.h>
#include <gloamrest/economy/Coins.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/enemies/ZombieBoss.h>
#include <gloamrest/enemies/ZombieTelekinesisSpawn.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Image.h>

#include "match/FactsFixture.h"

namespace factstest {
namespace {

using facts::Kind;
using facts::Order;
using facts::Source;
using other::EventManager;

// --- spawns -----------------------------------------------------------------

struct SpawnerCase {
  // Looked up by object name in the scene, so it must match exactly, spaces included.
  const char* spawner;
  Kind kind;  // what it brings first
};
void PrintTo(const SpawnerCase& c, std::ostream* out) { *out << c.spawner; }

class SpawnedFacts : public ForestFacts, public ::testing::WithParamInterface<SpawnerCase> {};

// Switches on one spawner and steps until its first Spawned fact, for at most 1200 frames. The
// loop ends on the very step that raised the fact, so the object has had no later frame in which
// to move and its position can be compared for exact equality.
TEST_P(SpawnedFacts, ASpawnerTellsWhatItBroughtAndWhere) {
  FactLog log(engine);
  AI::PlayerController::Hp = 0.5f;  // the pickups come only to a hurt player
  gloam::SceneObject* spawner = engine.Find(GetParam().spawner);
  // Equal bounds leave one possible wait instead of a range. The other spawners in the table lack
  // this component, so the lookup gives null and they keep their own timing.
  if (auto* t = spawner->GetComponent<other::ZombieTelekinesisSpawn>()) t->yieldTimeMin = t->yieldTimeMax = 1;
  spawner->SetActive(true);
  for (int i = 0; i < 60 * 20 && log.Of<facts::Spawned>().empty(); ++i) engine.Step(dt);

  const auto spawned = log.Of<facts::Spawned>();
  ASSERT_FALSE(spawned.empty());
  const facts::Spawned& s = spawned.front();
  ASSERT_NE(s.object, nullptr);
  EXPECT_TRUE(s.object->activeInHierarchy());
  EXPECT_EQ(s.kind, GetParam().kind);
  EXPECT_EQ(s.kind, facts::KindOf(*s.object));
  EXPECT_EQ(gloam::Vector3::Distance(s.position, s.object->transform().position()), 0.0f) << "told as it arrives";
  // The telekinetic zombie already stands in the scene and is switched on, so there is no template
  // to name. The others are clones, and the engine's "(Clone)" suffix ties the object's name back
  // to the template told in the fact.
  if (s.kind == Kind::Telekinetic) {
    EXPECT_TRUE(s.templateName.empty()) << "shown, not cloned";
    EXPECT_EQ(s.object, engine.Find("ZombieTelekinesis"));
  } else {
    EXPECT_EQ(s.object->name(), std::string(s.templateName) + "(Clone)");
  }
}

INSTANTIATE_TEST_SUITE_P(Spawners, SpawnedFacts,
                         ::testing::Values(SpawnerCase{"Spawner", Kind::Plain}, SpawnerCase{"JumpersLeft", Kind::Jumping},
                                           SpawnerCase{"Hp Spawner", Kind::Pickup},
                                           SpawnerCase{"Telekinesis Spawner", Kind::Telekinetic}),
                         [](const auto& info) {
                           // Test names may not contain spaces: "Hp Spawner" becomes "HpSpawner".
                           std::string name = info.param.spawner;
                           std::erase(name, ' ');
                           return name;
                         });

// Follows one grab from start to release. The spawner brings the zombie, the grab sets isAllBlock,
// and the taps on the holder clear it again. Both facts must name the same object, the one found
// by name in the scene.
TEST_F(ForestFacts, TheTelekineticZombieTellsItsGrabAndItsBreakingTaps) {
  FactLog log(engine);
  auto* spawn = engine.Find("Telekinesis Spawner")->GetComponent<other::ZombieTelekinesisSpawn>();
  spawn->yieldTimeMin = spawn->yieldTimeMax = 1;
  spawn->gameObject().SetActive(true);
  for (int i = 0; i < 60 * 3 && log.Of<facts::GrabStarted>().empty(); ++i) engine.Step(dt);
  ASSERT_EQ(log.Of<facts::GrabStarted>().size(), 1u);
  gloam::SceneObject* holder = engine.Find("ZombieTelekinesis");
  EXPECT_EQ(log.Of<facts::GrabStarted>()[0].zombie, holder);
  EXPECT_TRUE(EventManager::isAllBlock);

  // The index runs from 0, so tap 20 is the twenty-first. After twenty taps there must still be no
  // GrabBroken, and the next one raises it with taps equal to 21.
  for (int tap = 0; tap < 21; ++tap) {
    Tap(holder);
    EXPECT_EQ(log.Of<facts::GrabBroken>().empty(), tap < 20) << "tap " << tap + 1;
  }
  const auto broken = log.Of<facts::GrabBroken>();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].zombie, holder);
  EXPECT_EQ(broken[0].taps, 21);
  EXPECT_FALSE(EventManager::isAllBlock);
  // The drain the grab took is told as hits of the telekinetic zombie.
  const auto hits = log.Of<facts::HitTaken>();
  // Without this check the loop below would pass on an empty list and prove nothing about the
  // drain.
  ASSERT_FALSE(hits.empty());
  for (const facts::HitTaken& h : hits) {
    EXPECT_EQ(h.kind, Kind::Telekinetic);
    EXPECT_EQ(h.attacker, holder);
    EXPECT_LT(h.hpAfter, h.hpBefore);
  }
}

// --- knocks and kills -------------------------------------------------------

// One knock per life, with the order and the source that gave it, and the kill
// that follows it with the same knock.
struct KnockCase {
  const char* name;
  const char* templateName;
  // Takes the base fixture because KnockFacts is declared further down. The lambdas cast it back
  // to KnockFacts, which holds because the test body passes its own *this.
  std::function<void(ForestFacts&, gloam::SceneObject*)> give;  // gives the order
  Order order;
  Source source;
  // The rows use 3.0 for ZombieUsual and 1.5 for ZombieBoss, whatever order knocked them down.
  double killAfter;  // seconds from the knock to the kill
};

class KnockFacts : public ForestFacts, public ::testing::WithParamInterface<KnockCase> {
public:
  // Gives access to the fixture's hands for the table's lambdas.
  void SwipeAt(gloam::SceneObject* z, float dx) { Swipe(z, dx); }
  void TapAt(gloam::SceneObject* z) { Tap(z); }
  // Looks the button up on each call, so it needs the forest scene to be loaded.
  GUIScripts::SkillActive* skills() { return engine.Find("Canvas/SkillButton")->GetComponent<GUIScripts::SkillActive>(); }
};
void PrintTo(const KnockCase& c, std::ostream* out) { *out << c.name; }

// Gives one order, waits for the knock, then runs on until the kill and checks that both facts
// carry the same order, source and time. The wait allows 300 frames because some orders, such as a
// held gaze on a boss, take a while to work.
TEST_P(KnockFacts, AKnockTellsItsOrderAndSourceAndTheKillCarriesIt) {
  const KnockCase& c = GetParam();
  gloam::SceneObject* z = Bring(c.templateName, {hands.x, 0, 10});
  FactLog log(engine);
  c.give(*this, z);
  for (int i = 0; i < 60 * 5 && log.Of<facts::Knocked>().empty(); ++i) engine.Step(dt);

  const auto knocked = log.Of<facts::Knocked>();
  ASSERT_EQ(knocked.size(), 1u);
  const facts::Knocked& k = knocked[0];
  EXPECT_EQ(k.zombie, z);
  EXPECT_EQ(k.kind, facts::KindOf(*z));
  EXPECT_EQ(k.knock.order, c.order);
  EXPECT_EQ(k.knock.source, c.source);
  // Exact equality is possible because the loop stops on the step in which the knock was told,
  // before the clock moves again.
  EXPECT_EQ(k.knock.time, engine.time()) << "told on the tick that carried it out";

  // The extra 0.1 seconds carries the run past the kill, which can land a frame or so away from
  // the nominal time.
  Run(c.killAfter + 0.1);
  const auto killed = log.Of<facts::Killed>();
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(killed[0].zombie, z);
  EXPECT_EQ(killed[0].kind, k.kind);
  EXPECT_EQ(killed[0].knock.order, c.order);
  EXPECT_EQ(killed[0].knock.source, c.source);
  // The knock inside Killed keeps the moment of the fall. For a plain zombie it is therefore about
  // three seconds older than the kill itself.
  EXPECT_EQ(killed[0].knock.time, k.knock.time);
  EXPECT_EQ(gloam::Vector3::Distance(killed[0].position, z->transform().position()), 0.0f) << "where it lies";
  // The sequence advances in whole frames, so two frames of difference either way are accepted.
  EXPECT_NEAR(log.TimeOf<facts::Killed>() - k.knock.time, c.killAfter, 2 * dt);
  EXPECT_FALSE(z->activeSelf()) << "back in the pool right after";
}

// Between them the rows cover the different sources an order can come from. The same skill can
// give different orders: Hands gives All to a plain zombie and Down to a boss.
INSTANTIATE_TEST_SUITE_P(
    Orders, KnockFacts,
    ::testing::Values(
        KnockCase{"SwipeRight", "ZombieUsual", [](ForestFacts& f, gloam::SceneObject* z) {
                    // The sign of the distance picks the side: 300 falls to the right, and -300 in
                    // the next row to the left.
                    static_cast<KnockFacts&>(f).SwipeAt(z, 300);
                  }, Order::Right, Source::Swipe, 3.0},
        KnockCase{"SwipeLeft", "ZombieUsual", [](ForestFacts& f, gloam::SceneObject* z) {
                    static_cast<KnockFacts&>(f).SwipeAt(z, -300);
                  }, Order::Left, Source::Swipe, 3.0},
        KnockCase{"HandsOnAPlainZombie", "ZombieUsual", [](ForestFacts& f, gloam::SceneObject*) {
                    static_cast<KnockFacts&>(f).skills()->ButtonHand();
                  }, Order::All, Source::Hands, 3.0},
        KnockCase{"HandsOnABoss", "ZombieBoss", [](ForestFacts& f, gloam::SceneObject*) {
                    static_cast<KnockFacts&>(f).skills()->ButtonHand();
                  }, Order::Down, Source::Hands, 1.5},
        KnockCase{"Spears", "ZombieUsual", [](ForestFacts& f, gloam::SceneObject*) {
                    static_cast<KnockFacts&>(f).skills()->ButtonSpears();
                  }, Order::Down, Source::Spears, 3.0},
        KnockCase{"SixteenTapsOnABoss", "ZombieBoss", [](ForestFacts& f, gloam::SceneObject* z) {
                    for (int i = 0; i < 16; ++i) static_cast<KnockFacts&>(f).TapAt(z);
                  }, Order::Down, Source::Tap, 1.5},
        KnockCase{"GazeOnABossLongEnough", "ZombieBoss", [](ForestFacts&, gloam::SceneObject* z) {
                    // Only the entry of the gaze is signalled, with no exit after it, so the gaze
                    // stays on the boss while the test steps and the knock comes from that.
                    z->GetComponent<AI::ZombieBoss>()->OnGazeEnter();
                  }, Order::Down, Source::Gaze, 1.5},
        KnockCase{"AFlagWrittenDirectly", "ZombieUsual", [](ForestFacts&, gloam::SceneObject* z) {
                    // Setting the flag bypasses GiveOrder, so no source is recorded and the knock
                    // is told as Other.
                    z->GetComponent<AI::Zombie>()->Down = true;
                  }, Order::Down, Source::Other, 3.0},
        // Two orders before the tick: the first given is the one told.
        KnockCase{"SwipeThenSpears", "ZombieUsual", [](ForestFacts& f, gloam::SceneObject* z) {
                    auto* zombie = z->GetComponent<AI::Zombie>();
                    // The first order is recorded with its source before any frame runs. The
                    // Spears order that follows would give Down, but it must replace neither the
                    // Left nor the Swipe.
                    zombie->GiveOrder(Order::Left, Source::Swipe);
                    static_cast<KnockFacts&>(f).skills()->ButtonSpears();
                  }, Order::Left, Source::Swipe, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// One step is enough here, unlike the boss row above, which waits for a longer gaze.
TEST_F(ForestFacts, AGazeOnAPlainZombieKnocksItToASide) {
  gloam::SceneObject* z = Bring("ZombieUsual", {hands.x, 0, 10});
  FactLog log(engine);
  z->GetComponent<AI::ZombieUsual>()->OnGazeEnter();
  engine.Step(dt);
  const auto knocked = log.Of<facts::Knocked>();
  ASSERT_EQ(knocked.size(), 1u);
  EXPECT_EQ(knocked[0].knock.source, Source::Gaze);
  auto* zombie = z->GetComponent<AI::Zombie>();
  // Either side is accepted. The flag left on the zombie says which way it went, and the fact has
  // to agree with it.
  EXPECT_EQ(knocked[0].knock.order, zombie->Left ? Order::Left : Order::Right);
}

// Sixteen taps bring a boss down: each raises a BossTapped with running counts, and the last also
// brings a single BossFell carrying the total.
TEST_F(ForestFacts, BossTapsTellTheCountAndTheFall) {
  gloam::SceneObject* boss = Bring("ZombieBoss", {hands.x, 0, 10});
  FactLog log(engine);
  for (int i = 0; i < 16; ++i) Tap(boss);
  const auto taps = log.Of<facts::BossTapped>();
  ASSERT_EQ(taps.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(taps[i].boss, boss);
    EXPECT_EQ(taps[i].taps, i + 1);
    EXPECT_EQ(taps[i].points, i + 1) << "one point a tap with the Blue energy";
    // Counts what is left after this tap: 15 after the first, 0 after the sixteenth.
    EXPECT_EQ(taps[i].tapsToFall, 15 - i);
    // This is the fixed threshold and not a remainder, so it is the same in all sixteen facts
    // while tapsToFall goes down.
    EXPECT_EQ(taps[i].pointsToFall, other::Controls::kBossFalls);
  }
  const auto fell = log.Of<facts::BossFell>();
  ASSERT_EQ(fell.size(), 1u);
  EXPECT_EQ(fell[0].boss, boss);
  EXPECT_EQ(fell[0].taps, 16);
}

// --- hits and deaths --------------------------------------------------------

// Attackers placed within reach at once, the health set, and the death that
// follows: the cause is the blow that emptied the bar, not the tick that
// raised the death.
struct DeathCase {
  const char* name;
  // Order matters: attackers created earlier update earlier in a frame, so it decides whose blow
  // lands first.
  std::vector<const char*> attackers;  // in creation (and so update) order
  float hp;                            // health when they start biting
  Kind cause;
  // Kept as an index because the objects do not exist until the test body brings them in.
  int killer;  // index into attackers; -1: none named
};
void PrintTo(const DeathCase& c, std::ostream* out) { *out << c.name; }

class DeathFacts : public ForestFacts, public ::testing::WithParamInterface<DeathCase> {};

// The attackers wait at a distance of 12 while the health is set, then all move to 2 before the
// next step. With two of them, the x offsets are -1 and +1 from the hands, so they stand side by
// side. The death must come within ten frames and name the attacker whose blow took the health to
// zero.
TEST_P(DeathFacts, TheDeathNamesTheBlowThatEmptiedTheHealth) {
  const DeathCase& c = GetParam();
  // Out of reach first, so that they all begin in the same frame.
  std::vector<gloam::SceneObject*> attackers;
  for (std::size_t i = 0; i < c.attackers.size(); ++i)
    attackers.push_back(Bring(c.attackers[i], {hands.x - 1 + 2.0f * static_cast<float>(i), 0, 12}));
  FactLog log(engine);
  // Set after the attackers are in the scene and before they come within reach, so that no bite
  // falls between this value and the first hit told.
  AI::PlayerController::Hp = c.hp;
  for (std::size_t i = 0; i < attackers.size(); ++i)
    Put(attackers[i], {hands.x - 1 + 2.0f * static_cast<float>(i), 0, 2});
  for (int i = 0; i < 10 && log.Of<facts::Died>().empty(); ++i) engine.Step(dt);

  const auto died = log.Of<facts::Died>();
  ASSERT_EQ(died.size(), 1u);
  EXPECT_EQ(died[0].cause, c.cause);
  EXPECT_EQ(died[0].attacker, c.killer < 0 ? nullptr : attackers[static_cast<std::size_t>(c.killer)]);
  EXPECT_TRUE(AI::PlayerController::isDead);
  // The hits told add up to the health lost, each with its attacker.
  float hp = c.hp;
  // The hits must form a chain: the first starts from the row's health and each later one from
  // where the one before ended. A loss that was not told would break the link.
  for (const facts::HitTaken& h : log.Of<facts::HitTaken>()) {
    EXPECT_FLOAT_EQ(h.hpBefore, hp);
    EXPECT_EQ(h.kind, facts::KindOf(*h.attacker));
    hp = h.hpAfter;
  }
  // The attackers stay in reach with the health gone for two more seconds, and the death must not
  // be told again.
  Run(2);
  EXPECT_EQ(log.Of<facts::Died>().size(), 1u) << "once per life";
}

// The small health values are chosen against the size of a plain bite: 0.005 is gone with the
// first one, while 0.012 outlasts the first and is emptied by the second, which makes attacker 1
// the killer. From 1.0 the plain bite takes only a little, so the boss's blow is the one that
// reaches zero.
INSTANTIATE_TEST_SUITE_P(
    Causes, DeathFacts,
    ::testing::Values(
        // The plain zombie bites first, the boss then takes what is left; the
        // plain zombie's next tick raises the death, the boss's blow is the cause.
        DeathCase{"BossBlowWithAPlainZombieInReach", {"ZombieUsual", "ZombieBoss"}, 1.0f, Kind::Boss, 1},
        // Little health left: the plain bite empties it before the boss strikes.
        DeathCase{"PlainBiteWithABossInReach", {"ZombieUsual", "ZombieBoss"}, 0.005f, Kind::Plain, 0},
        // Two bites in one frame: the one whose share crossed 0 is named.
        DeathCase{"TheSecondOfTwoBites", {"ZombieUsual", "ZombieUsual"}, 0.012f, Kind::Plain, 1},
        DeathCase{"AJumpingBite", {"ZombieJumpLeft"}, 0.005f, Kind::Jumping, 0},
        // Health already gone from outside the game: nobody's blow.
        DeathCase{"HealthSetFromOutside", {"ZombieUsual"}, 0.0f, Kind::Other, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Switches the zombie on directly, without its spawner and its wait. At 0.001 the drain empties
// the health within a few frames, and the death must name the zombie although it does not bite.
TEST_F(ForestFacts, TheTelekineticDrainIsTheCauseWhenItEmptiesTheHealth) {
  gloam::SceneObject* holder = engine.Find("ZombieTelekinesis");
  FactLog log(engine);
  AI::PlayerController::Hp = 0.001f;
  holder->SetActive(true);
  for (int i = 0; i < 10 && log.Of<facts::Died>().empty(); ++i) engine.Step(dt);
  const auto died = log.Of<facts::Died>();
  ASSERT_EQ(died.size(), 1u);
  EXPECT_EQ(died[0].cause, Kind::Telekinetic);
  EXPECT_EQ(died[0].attacker, holder);
}

// The remembered blow belongs to the health it emptied. Once that health is restored, a later
// death must not be blamed on it.
TEST_F(ForestFacts, AHealBetweenTheBlowAndTheDeathForgetsTheBlow) {
  gloam::SceneObject* boss = Bring("ZombieBoss", {hands.x, 0, 12});
  FactLog log(engine);
  Put(boss, {hands.x, 0, 2});
  engine.Step(dt);  // the boss's blow: health 0
  // Confirms that there is a blow to forget, since otherwise the heal would have nothing to undo
  // and the final check would prove little.
  ASSERT_EQ(AI::PlayerController::Hp, 0.0f);
  AI::PlayerController::Restore();  // a pickup's heal
  // Out of reach again, so that the boss cannot strike a second time and become the cause after
  // all.
  Put(boss, {hands.x, 0, 12});
  engine.Step(dt);
  AI::PlayerController::Hp = 0;  // gone from outside
  // The death is raised from an attacker's tick, so one is needed in reach. It finds the health
  // already at zero, and so is not named as the cause.
  gloam::SceneObject* plain = Bring("ZombieUsual", {hands.x, 0, 2});
  Put(plain, {hands.x, 0, 2});
  for (int i = 0; i < 10 && log.Of<facts::Died>().empty(); ++i) engine.Step(dt);
  ASSERT_EQ(log.Of<facts::Died>().size(), 1u);
  EXPECT_EQ(log.Of<facts::Died>()[0].cause, Kind::Other) << "the boss's blow was healed";
}

// --- the match flow, pickups, skills, coins, milestones ---------------------

TEST_F(ForestFacts, SaveMeAgainPauseAndExitAreTold) {
  // One log listens through two lives and the return to the menu. It is attached to the engine and
  // not to a scene, so it still hears the exit.
  FactLog log(engine);
  EXPECT_TRUE(engine.Press("Canvas/PauseButton"));
  EXPECT_TRUE(engine.Press("Canvas/PausePanel/ResumeButton"));
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"MatchPaused", "MatchResumed"}));

  // With the health at zero, the zombie in reach raises the death on one of its ticks.
  AI::PlayerController::Hp = 0;
  Bring("ZombieUsual", {hands.x, 0, 2});
  // A death stops the game clock, so a time scale of 0 shows that the buttons for the next step
  // can be pressed. The limit of 120 frames keeps a missing death from hanging the test.
  for (int i = 0; i < 120 && engine.timeScale() != 0; ++i) engine.Step(dt);
  ASSERT_TRUE(engine.Press("Canvas/SaveMeButton"));
  ASSERT_EQ(log.Of<facts::Revived>().size(), 1u);
  EXPECT_EQ(log.Of<facts::Revived>()[0].saveMeLeft, 0);

  // The revival gave the player a new life, so the health has to be emptied again before there can
  // be a second death.
  AI::PlayerController::Hp = 0;
  Bring("ZombieUsual", {hands.x, 0, 2});
  for (int i = 0; i < 120 && engine.timeScale() != 0; ++i) engine.Step(dt);
  ASSERT_TRUE(engine.Press("Canvas/AgainButton"));
  EXPECT_EQ(log.Of<facts::AgainPressed>().size(), 1u);
  // One death for each of the two lives, and none added by the revival or by the restart.
  EXPECT_EQ(log.Of<facts::Died>().size(), 2u);

  ASSERT_TRUE(engine.Press("Canvas/PauseButton"));
  ASSERT_TRUE(engine.Press("Canvas/PausePanel/MenuButton"));
  EXPECT_EQ(log.Names().back(), "ExitedToMenu");
  EXPECT_EQ(engine.activeScene().name(), "menu");
}

TEST_F(ForestFacts, ATappedPickupTellsTheHealthItGave) {
  const gloam::Template* t = engine.activeScene().FindTemplate("HpItem");
  ASSERT_NE(t, nullptr);
  // Spawned straight from the pool, so the test does not depend on the pickup spawner, which works
  // only while the player is hurt.
  gloam::SceneObject* pickup = engine.pool().Spawn(*t, {hands.x, 1, 8}, gloam::Quaternion::identity());
  engine.Step(dt);
  FactLog log(engine);
  // Set right before the tap, with no frame between, so hpBefore is this exact value. The pickup
  // fills the bar up to 1 instead of adding a fixed share.
  AI::PlayerController::Hp = 0.3f;
  Tap(pickup);
  const auto taken = log.Of<facts::PickupTaken>();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].pickup, pickup);
  EXPECT_FLOAT_EQ(taken[0].hpBefore, 0.3f);
  EXPECT_FLOAT_EQ(taken[0].hpAfter, 1.0f);
  EXPECT_FALSE(pickup->activeSelf());
}

// Seven presses give four facts: those refused because the skill is running, out of stock or
// uncharged leave no trace in the log. The facts keep the order of the presses.
TEST_F(ForestFacts, EachSkillFiredIsToldOnceAndAnEmptyStockNotAtAll) {
  auto* skills = engine.Find("Canvas/SkillButton")->GetComponent<GUIScripts::SkillActive>();
  FactLog log(engine);
  skills->ButtonHand();
  skills->ButtonHand();  // still running: ignored
  skills->ButtonShield();
  skills->ButtonSpears();
  skills->ButtonSpears();  // no stock left
  skills->ButtonWind();    // not charged yet
  // The charge is read from the fill of this image. Filling it by hand replaces the wait, and the
  // step after it lets the skill notice that it is ready.
  skills->wildReload->fillAmount = 1;
  engine.Step(dt);
  skills->ButtonWind();
  std::vector<facts::Skill> used;
  for (const facts::SkillUsed& s : log.Of<facts::SkillUsed>()) used.push_back(s.skill);
  EXPECT_EQ(used, (std::vector<facts::Skill>{facts::Skill::Hands, facts::Skill::Shield, facts::Skill::Spears,
                                             facts::Skill::Wind}));
}

TEST_F(ForestFacts, ABossPrizeTellsTheCoinsItAddedAndNoneAtTheCap) {
  auto* coins = engine.Find("Coins")->GetComponent<GUIScripts::Coins>();
  FactLog log(engine);
  const int before = coins->getCoins();
  EventManager::GiveCoins();
  ASSERT_EQ(log.Of<facts::CoinsPrize>().size(), 1u);
  const facts::CoinsPrize prize = log.Of<facts::CoinsPrize>()[0];
  // The prize may be either amount, so the balance is checked against the amount told instead of a
  // fixed number.
  EXPECT_TRUE(prize.amount == 1 || prize.amount == 2) << prize.amount;
  EXPECT_EQ(prize.balance, before + prize.amount);
  EXPECT_EQ(prize.balance, coins->getCoins());

  // Brings the balance exactly to the cap of 1,000,000,000. The next prize is still told, but with
  // amount 0, because the fact reports what was really added. This direct AddCoin raises no
  // CoinsPrize, so the log holds two.
  coins->AddCoin(1'000'000'000 - coins->getCoins());
  EventManager::GiveCoins();
  ASSERT_EQ(log.Of<facts::CoinsPrize>().size(), 2u);
  EXPECT_EQ(log.Of<facts::CoinsPrize>()[1].amount, 0);
  EXPECT_EQ(log.Of<facts::CoinsPrize>()[1].balance, 1'000'000'000);
}

// Builds its own engine instead of using the fixture, because the stored count must be in place
// before the scene loads: 49 stored plus one kill makes 50.
TEST(MatchFactsMilestone, TheFiftiethKillTellsItsMilestone) {
  gloam::Engine engine{gloam::EngineOptions{}};
  gloam::Prefs::SetInt(keys::CountZombie, 49);
  engine.LoadScene("game");
  // With the spawners off no zombies arrive, so the count moves only through the kill raised
  // below.
  for (const char* spawner : kSpawners) engine.Find(spawner)->SetActive(false);
  engine.Step(1.0f / 60);
  FactLog log(engine);
  EventManager::KillZombie();  // the fiftieth, as a death sequence raises it
  engine.Step(1.0f / 60);
  const auto milestones = log.Of<facts::ScoreMilestone>();
  ASSERT_EQ(milestones.size(), 1u);
  EXPECT_EQ(milestones[0].kills, 50);
  EXPECT_EQ(milestones[0].coins, 3);
  EXPECT_EQ(milestones[0].text, "kill 50 enemy");
}

}  // namespace
}  // namespace factstest
