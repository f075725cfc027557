// What game code reads back from an animation controller: triggers, booleans,
// the state, and the record of changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>

using ::testing::ElementsAre;

namespace {

struct AnimatorTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(AnimatorTest, AnimatorKeepsTriggersBooleansStateAndARecord) {
  // Must come before the calls below, as the record is off by default.
  engine.KeepAnimatorChanges(true);
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->defaultState = "Run";
  EXPECT_EQ(anim->currentState(), "Run");
  anim->SetTrigger("Attack");
  // Hit was never set, yet the reset is recorded: it is the second name in the list below.
  anim->ResetTrigger("Hit");
  anim->SetBool("DeathCam", true);
  EXPECT_TRUE(anim->IsTriggerSet("Attack"));
  EXPECT_FALSE(anim->IsTriggerSet("Hit"));
  EXPECT_TRUE(anim->GetBool("DeathCam"));
  EXPECT_FALSE(anim->GetBool("HitCam"));
  // The state takes the name of the trigger set last; the boolean set in between does not change
  // it.
  EXPECT_EQ(anim->currentState(), "Attack");
  anim->ResetTrigger("Attack");
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));
  std::vector<std::string> names;
  for (const auto& c : anim->changes()) names.push_back(*c.name);
  EXPECT_THAT(names, ElementsAre("Attack", "Hit", "DeathCam", "Attack"));

  // Fills the record past its limit: with the four earlier changes, nine more are made than it
  // keeps. Even turns set Hit and odd ones Run; the last i is kChangesKept + 4, which is even for
  // an even limit, so Hit must be the newest.
  for (std::size_t i = 0; i < gloam::Animator::kChangesKept + 5; ++i) anim->SetTrigger(i % 2 ? "Run" : "Hit");
  const auto kept = anim->changes();
  ASSERT_EQ(kept.size(), gloam::Animator::kChangesKept);
  EXPECT_EQ(*kept.back().name, "Hit") << "newest last";
}

TEST_F(AnimatorTest, AnAnimatorRecordsChangesOnlyWhileTheEngineKeepsThem) {
  static const gloam::AnimatorParameter attack{"Attack"};
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->SetTrigger(attack);
  anim->SetBool("HitCam", true);
  EXPECT_EQ(anim->currentState(), "Attack") << "the state does not depend on the record";
  EXPECT_TRUE(anim->GetBool("HitCam"));
  EXPECT_TRUE(anim->changes().empty()) << "off by default";

  engine.KeepAnimatorChanges(true);
  // The only change made while the record is on. It stays readable after the record is switched
  // off, and the later Run trigger moves the state without adding an entry.
  anim->ResetTrigger(attack);
  engine.KeepAnimatorChanges(false);
  anim->SetTrigger("Run");
  ASSERT_EQ(anim->changes().size(), 1u);
  EXPECT_EQ(*anim->changes().front().name, "Attack");
  EXPECT_EQ(anim->changes().front().kind, gloam::Animator::Change::Kind::ResetTrigger);
  EXPECT_EQ(anim->currentState(), "Run");
}

TEST_F(AnimatorTest, AResolvedAnimatorParameterIsTheSameParameterAsItsName) {
  engine.KeepAnimatorChanges(true);
  static const gloam::AnimatorParameter attack{"Attack"};
  static const gloam::AnimatorParameter camera{"HitCam"};
  EXPECT_EQ(gloam::AnimatorParameter("Attack").id(), attack.id()) << "one name, one id";
  EXPECT_EQ(attack.name(), "Attack");
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->SetTrigger("Attack");
  EXPECT_TRUE(anim->IsTriggerSet(attack));
  anim->ResetTrigger(attack);
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));
  // Set by name, reset by parameter, set by parameter: all three reach the same trigger and are
  // recorded under the same name.
  anim->SetTrigger(attack);
  EXPECT_EQ(anim->currentState(), "Attack");
  anim->SetBool(camera, true);
  EXPECT_TRUE(anim->GetBool("HitCam"));
  // More parameters than the controller keeps inside itself.
  for (int i = 0; i < 10; ++i) anim->SetBool("extra" + std::to_string(i), i % 2 == 0);
  // Even numbers were set to true, so extra8 is true and extra9 false; the second is looked up
  // through a parameter made on the spot.
  EXPECT_TRUE(anim->GetBool("extra8"));
  EXPECT_FALSE(anim->GetBool(gloam::AnimatorParameter("extra9")));
  std::vector<std::string> names;
  for (const auto& c : anim->changes()) names.push_back(*c.name);
  // Only the first four are compared, since the ten extra booleans follow them in the record.
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 4),
              ElementsAre("Attack", "Attack", "Attack", "HitCam"));
  EXPECT_EQ(anim->changes().front().frame, engine.frameCount());
}

}  // namespace
