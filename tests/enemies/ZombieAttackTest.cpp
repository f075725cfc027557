/*
 * Places motionless zombies at chosen distances from the hands and checks how their attack drains
 * health, announces hits and reacts to shields, grabs, dances and knocks. Zombies come from one
 * template per kind, so a recycled clone can return as the same object in a later life. The tests
 * step the engine by a fixed amount, then read the static health and block state and the events
 * that the arena has recorded with their times. Damage falls on the attacking tick itself, while
 * the matching hit is announced about 0.2 s later, so the two are checked apart.
 */
#include <gloamrest/enemies/ZombieAttack.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/enemies/ZombieBoss.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include <gloamrest/engine/ui/Slider.h>
#include "enemies/ArenaFixture.h"

using AI::PlayerController;
using enemiestest::Arena;
using enemiestest::ArenaOptions;
using other::EventManager;

namespace {

constexpr float kDt = 1.0f / 64;

class ZombieAttackTest : public Arena {
protected:
  // A zombie standing `distance` in front of the hands; it does not walk.
  gloam::SceneObject* Attacker(float distance, bool boss = false) {
    // A reference to the fixture's own pointer, so the template built below is kept for later
    // calls. Tests that recycle a zombie rely on this: the next call must draw on the same
    // template to get the parked clone back.
    const gloam::Template*& t = boss ? bossTemplate : plainTemplate;
    if (!t) {
      t = boss ? &ZombieTemplate<AI::ZombieBoss>("ZombieBoss", "ZombieBoss", {.agentSpeed = 0})
               : &ZombieTemplate<AI::ZombieUsual>("ZombieUsual", "Zombie", {.agentSpeed = 0});
    }
    return Spawn(*t, kHandsAt + gloam::Vector3{0, 0, distance});
  }
  // Reads whether the audio component is enabled, not whether a sound is playing at the moment.
  static bool Silent(gloam::SceneObject* z) { return !z->GetComponent<gloam::AudioSource>()->enabled(); }

  const gloam::Template* plainTemplate = nullptr;
  const gloam::Template* bossTemplate = nullptr;
};

struct ReachCase {
  const char* what;
  float distance;
  bool attacks;
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.what; }

class ZombieReach : public ZombieAttackTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ZombieReach, AttacksWithinThreeAndAHalfUnitsOfTheHands) {
  gloam::SceneObject* z = Attacker(GetParam().distance);
  engine->Step(kDt);
  EXPECT_EQ(Triggered(z, "Attack"), GetParam().attacks);
  EXPECT_EQ(PlayerController::Hp < 1, GetParam().attacks);
  EXPECT_EQ(Silent(z), GetParam().attacks) << "its groan stops once in reach";
}

// The limit is inclusive: 3.5 still attacks and 3.51 does not.
INSTANTIATE_TEST_SUITE_P(Distances, ZombieReach,
                         ::testing::Values(ReachCase{"Close", 1, true}, ReachCase{"Exactly3_5", 3.5f, true},
                                           ReachCase{"Just3_51", 3.51f, false}, ReachCase{"Far", 20, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieAttackTest, EachZombieDrainsHalfAHealthPerSecondAndHitsFollowEveryAttackingTickByAFifth) {
  Attacker(2);
  engine->Step(kDt);
  // Holds one entry per attack in order, so that entry i can be matched with the i-th recorded
  // hit. The first step already attacks, which is why the loop below starts at 1.
  std::vector<double> attackTicks{Now()};
  for (int i = 1; i < 32; ++i) {
    engine->Step(kDt);
    attackTicks.push_back(Now());
  }
  EXPECT_NEAR(PlayerController::Hp, 1 - 0.5f * 32 * kDt, 1e-5) << "0.5 per second for 0.5 s";

  Attacker(3);  // a second one drains as much again
  const float before = PlayerController::Hp;
  for (int i = 0; i < 16; ++i) {
    engine->Step(kDt);
    // Pushed twice because both zombies attack on this tick and each starts a hit of its own.
    attackTicks.push_back(Now());
    attackTicks.push_back(Now());
  }
  EXPECT_NEAR(before - PlayerController::Hp, 1.0f * 16 * kDt, 1e-5) << "1.0 per second together";

  EventManager::RecycleZombie();  // later hits end with their zombies
  Run(1, kDt);
  const std::vector<double> hits = events.Times("Hit");
  ASSERT_GE(hits.size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) {
    // The delay is no whole number of ticks: 0.2 s is 12.8 ticks, so the hit lands on the 13th,
    // after about 0.203 s. Hence the window one tick wide.
    EXPECT_GE(hits[i] - attackTicks[i], 0.2 - 1e-9) << i;
    EXPECT_LT(hits[i] - attackTicks[i], 0.2 + kDt) << i;
  }
}

TEST_F(ZombieAttackTest, HitsStartedJustBeforeAKnockStillCome) {
  gloam::SceneObject* z = Attacker(2);
  Run(0.125f, kDt);  // 8 attacking ticks
  // Only 0.125 s have passed, less than the 0.2 s delay, so all eight hits are still pending when
  // the knock disables the attack.
  z->GetComponent<AI::ZombieUsual>()->Down = true;
  engine->Step(kDt);
  EXPECT_FALSE(z->GetComponent<AI::ZombieAttack>()->enabled());
  const float hp = PlayerController::Hp;
  Run(1, kDt);
  EXPECT_EQ(events.Count("Hit"), 8u);
  // Health was taken on the attacking ticks, so the late hits announce damage without taking it
  // again.
  EXPECT_EQ(PlayerController::Hp, hp);
}

TEST_F(ZombieAttackTest, TheShieldKeepsTheAttackPlayingButTakesNothingUntilItGoes) {
  gloam::SceneObject* z = Attacker(2);
  engine->Step(kDt);
  EventManager::Block();
  const float hp = PlayerController::Hp;
  Run(0.5f, kDt);
  EXPECT_EQ(PlayerController::Hp, hp);
  EXPECT_TRUE(Triggered(z, "Attack"));
  EXPECT_TRUE(Silent(z));
  EXPECT_EQ(events.Count("Hit"), 1u) << "only the tick before the shield hits";

  EventManager::BlockOff();
  engine->Step(kDt);
  EXPECT_LT(PlayerController::Hp, hp) << "damage again on the next tick";
}

TEST_F(ZombieAttackTest, TheGrabBlocksParkedClonesAndItsEndLiftsTheBlockEvenUnderTheShield) {
  gloam::SceneObject* z = Attacker(20);
  engine->Step(kDt);
  EventManager::StartZombieTelekinesis();  // the zombie goes back to the pool, its attack blocked
  ASSERT_FALSE(z->activeSelf());
  // Clears the global block by hand, so that the block kept by the clone itself is the only thing
  // that can stop the attack below.
  EventManager::isAllBlock = false;
  ASSERT_EQ(Attacker(2), z);
  Run(0.25f, kDt);
  EXPECT_EQ(PlayerController::Hp, 1);

  EventManager::Block();  // the shield on top
  EventManager::KillZombieTelekinesis();
  engine->Step(kDt);
  const float hp = PlayerController::Hp;
  EXPECT_LT(hp, 1) << "the grab's end clears the block, shield or not";
  EventManager::BlockOff();
  engine->Step(kDt);
  EXPECT_LT(PlayerController::Hp, hp);
}

TEST_F(ZombieAttackTest, TheBlockBelongsToTheCloneNotToOneLife) {
  gloam::SceneObject* old = Attacker(20);
  engine->Step(kDt);  // created before the shield
  // Parked before the shield goes up, to show that the event reaches a clone in the pool and still
  // holds when it is spawned again.
  engine->pool().Recycle(old);
  EventManager::Block();

  gloam::SceneObject* again = Attacker(2);
  ASSERT_EQ(again, old) << "the parked clone, still blocked";
  gloam::SceneObject* fresh = Attacker(2);  // made under the shield: it missed the event
  ASSERT_NE(fresh, old);
  engine->Step(kDt);
  // Read after the first step, so the fresh clone's first attack is left out of the drain below.
  // It still counts as the extra hit at the end: 1 + 32 = 33.
  const float hp = PlayerController::Hp;
  Run(0.5f, kDt);
  EXPECT_NEAR(hp - PlayerController::Hp, 0.5f * 0.5f, 1e-5) << "only the new clone takes health";
  again->GetComponent<AI::ZombieUsual>()->Down = true;
  fresh->GetComponent<AI::ZombieUsual>()->Down = true;
  // Both attacks are stopped by now; this second only lets the pending hits arrive.
  Run(1, kDt);
  EXPECT_EQ(events.Count("Hit"), 1u + 32) << "all from the new clone";
}

TEST_F(ZombieAttackTest, ABossEmptiesTheHealthAtOnceAndTheDeathFollowsOnTheNextTickOnce) {
  gloam::SceneObject& bar = engine->CreateObject("hpBar");
  auto* slider = bar.AddComponent<gloam::ui::Slider>();
  slider->SetValue(1);
  PlayerController::hpSlider = slider;

  Attacker(2, true);
  engine->Step(kDt);
  EXPECT_EQ(PlayerController::Hp, 0);
  EXPECT_EQ(events.Count("Death"), 0u);
  EXPECT_FLOAT_EQ(slider->value(), 1) << "the boss does not move the bar";
  engine->Step(kDt);
  EXPECT_EQ(events.Count("Death"), 1u);
  EXPECT_TRUE(PlayerController::isDead);
  Run(0.5f, kDt);
  EXPECT_EQ(events.Count("Death"), 1u) << "the hub lets one death through";
  EXPECT_EQ(events.Count("Hit"), 0u) << "a boss announces no hits";
}

TEST_F(ZombieAttackTest, OrdinaryAttackersMoveTheBarAndDieThePlayerOnce) {
  gloam::SceneObject& bar = engine->CreateObject("hpBar");
  auto* slider = bar.AddComponent<gloam::ui::Slider>();
  slider->SetValue(1);
  PlayerController::hpSlider = slider;
  Attacker(1);
  // Two attackers take 1.0 per second together, so half a second leaves 0.5 on the bar. The later
  // 0.75 s brings the total to 1.25 s, past the point where health runs out.
  Attacker(2);
  Run(0.5f, kDt);
  EXPECT_NEAR(slider->value(), 0.5f, 1e-5);
  Run(0.75f, kDt);  // health runs out after 1 s in all
  EXPECT_LE(PlayerController::Hp, 0);
  EXPECT_EQ(events.Count("Death"), 1u);
}

TEST_F(ZombieAttackTest, ADancerWithinReachAttacksOnEveryTick) {
  gloam::SceneObject* z = Attacker(2);
  engine->Step(kDt);
  EventManager::Dance();
  EXPECT_TRUE(Triggered(z, "Dance"));
  const float hp = PlayerController::Hp;
  engine->Step(kDt);
  EXPECT_FALSE(Triggered(z, "Dance"));
  EXPECT_TRUE(Triggered(z, "Attack"));
  EXPECT_LT(PlayerController::Hp, hp);
}

TEST_F(ZombieAttackTest, OnceSilencedTheCloneStaysSilentInLaterLives) {
  gloam::SceneObject* z = Attacker(2);
  engine->Step(kDt);
  ASSERT_TRUE(Silent(z));
  engine->pool().Recycle(z);
  ASSERT_EQ(Attacker(30), z);
  Run(0.5f, kDt);
  EXPECT_TRUE(Silent(z));
  // The first clone is still active, so this call gets another one, which shows that the silence
  // belongs to the clone and not to the template.
  EXPECT_FALSE(Silent(Attacker(30)));
}

TEST_F(ZombieAttackTest, WithoutHandsItWarnsOnceAndNeverAttacks) {
  Open(ArenaOptions{.hands = false});
  // Distance 0 would be well within reach if there were hands to measure from.
  gloam::SceneObject* z = Attacker(0);
  Run(1, kDt);
  EXPECT_EQ(PlayerController::Hp, 1);
  EXPECT_FALSE(Triggered(z, "Attack"));
  EXPECT_TRUE(engine->log().Contains("AI::ZombieAttack on '" + z->path() + "': no object \"Hands\""));
}

}  // namespace
