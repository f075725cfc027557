/*
 * Checks the procedural poses of zombies and hands as plain functions of a motion, a time and the
 * clip lengths, with no scene or engine. Zombie poses are compared through their joints: Bones
 * turns a pose into segments whose lengths must not change, and Apart reduces two poses to their
 * largest joint distance, which shows whether a limb moved, a cycle closed or a body came to rest.
 * Further tests cover the mapping from controller states and triggers to motions, and the path of
 * the fists through each move.
 */
#include "BodyPose.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace gloamrest::frontend {
namespace {

using gloam::Vector3;

float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

struct Named {
  ZombieMotion motion;
  const char* name;
};
constexpr Named kMotions[] = {{ZombieMotion::Stand, "stand"}, {ZombieMotion::Walk, "walk"},   {ZombieMotion::Attack, "attack"},
                              {ZombieMotion::Fly, "fly"},     {ZombieMotion::Fall, "fall"},   {ZombieMotion::Dance, "dance"},
                              {ZombieMotion::Grab, "grab"},   {ZombieMotion::Die, "die"}};

// The bones of a pose, as pairs of joints.
std::vector<std::pair<Vector3, Vector3>> Bones(const ZombiePose& p) {
  // The order is the same for every pose, so index i names the same bone in two results: 2 for the
  // spine and head, then 6 for each side, 14 in all.
  std::vector<std::pair<Vector3, Vector3>> bones{{p.pelvis, p.neck}, {p.neck, p.head}};
  for (int i = 0; i < 2; ++i) {
    bones.insert(bones.end(), {{p.neck, p.shoulder[i]}, {p.shoulder[i], p.elbow[i]}, {p.elbow[i], p.hand[i]},
                               {p.pelvis, p.hip[i]}, {p.hip[i], p.knee[i]}, {p.knee[i], p.foot[i]}});
  }
  return bones;
}

// How far the joints of two poses lie apart, at most.
float Apart(const ZombiePose& a, const ZombiePose& b) {
  // Shoulders and hips are left out, so a change in those alone does not show. Both arrays must
  // list the joints in the same order, as they are compared by index.
  const Vector3 ja[] = {a.pelvis, a.neck, a.head, a.elbow[0], a.elbow[1], a.hand[0], a.hand[1], a.knee[0], a.knee[1], a.foot[0], a.foot[1]};
  const Vector3 jb[] = {b.pelvis, b.neck, b.head, b.elbow[0], b.elbow[1], b.hand[0], b.hand[1], b.knee[0], b.knee[1], b.foot[0], b.foot[1]};
  float most = 0;
  // Takes the maximum and not the sum, so a bound on the result holds for each listed joint by
  // itself.
  for (std::size_t i = 0; i < std::size(ja); ++i) most = std::max(most, Distance(ja[i], jb[i]));
  return most;
}

// Measures every bone against the standing pose at time 0, so a joint that is moved without its
// neighbour shows up as a stretched or shortened limb. Both sides are tried because the side can
// change the pose, as it does in flight.
TEST(BodyPose, BonesKeepTheirLengthsInEveryMotionAtEveryMoment) {
  const MotionLengths lengths;
  const auto rest = Bones(PoseZombie(ZombieMotion::Stand, 0, lengths));
  for (const Named& m : kMotions) {
    for (float side : {-1.0f, 1.0f}) {
      for (float t = 0; t < 3; t += 0.037f) {
        const auto bones = Bones(PoseZombie(m.motion, t, lengths, side));
        for (std::size_t i = 0; i < bones.size(); ++i)
          ASSERT_NEAR(Distance(bones[i].first, bones[i].second), Distance(rest[i].first, rest[i].second), 1e-4f)
              << m.name << " at " << t << " s, bone " << i;
      }
    }
  }
}

TEST(BodyPose, OnTheGroundTheLowerFootStandsOnIt) {
  const MotionLengths lengths;
  // Just the motions that keep a zombie on its feet; flying and falling bodies have no such
  // contact.
  for (ZombieMotion motion : {ZombieMotion::Stand, ZombieMotion::Walk, ZombieMotion::Attack, ZombieMotion::Dance}) {
    for (float t = 0; t < 3; t += 0.05f) {
      const ZombiePose p = PoseZombie(motion, t, lengths);
      // The lower of the two feet, since a step may lift the other. A value below 0 would sink it
      // into the ground, one above would let it float.
      EXPECT_NEAR(std::min(p.foot[0].y, p.foot[1].y), 0, 1e-5f) << static_cast<int>(motion) << " at " << t;
      EXPECT_GT(p.head.y, 0.75f) << "upright: " << static_cast<int>(motion) << " at " << t;
    }
  }
}

TEST(BodyPose, CyclesMoveTheLimbsAndComeRoundAgain) {
  const MotionLengths lengths;
  struct Case {
    ZombieMotion motion;
    float length;
    // With a period of 2, a pose one length on may still differ; the walk is therefore compared at
    // t + 2 * walk, the attack at t + 1 * attack.
    float period;  // in lengths: a lolling head or swaying hips take two steps
  };
  for (const Case c : {Case{ZombieMotion::Walk, lengths.walk, 2}, Case{ZombieMotion::Attack, lengths.attack, 1},
                       Case{ZombieMotion::Dance, lengths.dance, 2}, Case{ZombieMotion::Grab, lengths.grab, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.motion));
    // Starts a little way into the cycle, so the comparison does not rest on the pose at time 0.
    const float t = 0.1f;
    const ZombiePose a = PoseZombie(c.motion, t, lengths);
    // Guards the next check: a pose that never moved would also come round again.
    EXPECT_GT(Apart(a, PoseZombie(c.motion, t + c.length / 2, lengths)), 0.04f) << "half a cycle on, the limbs moved";
    EXPECT_LT(Apart(a, PoseZombie(c.motion, t + c.period * c.length, lengths)), 1e-3f) << "a cycle on, the same pose";
  }
  // The cycle is the scene's clip length: a longer walk clip steps more slowly.
  MotionLengths slow;
  // With the clip twice as long, 0.6 s is the same fraction of it as 0.3 s of the normal one, so
  // the two poses must agree.
  slow.walk = 2 * lengths.walk;
  EXPECT_LT(Apart(PoseZombie(ZombieMotion::Walk, 2 * 0.3f, slow), PoseZombie(ZombieMotion::Walk, 0.3f, lengths)), 1e-4f);
}

// Unlike the cycles, these motions run once and hold their last pose: a time of three lengths must
// give the same joints as one length. A motion that wrapped round would stand the body up again.
TEST(BodyPose, AFallEndsOnItsBackBehindItsFeetAndStaysThere) {
  const MotionLengths lengths;
  for (ZombieMotion motion : {ZombieMotion::Fall, ZombieMotion::Die}) {
    const float length = motion == ZombieMotion::Fall ? lengths.fall : lengths.die;
    const ZombiePose start = PoseZombie(motion, 0, lengths);
    const ZombiePose down = PoseZombie(motion, length, lengths);
    EXPECT_GT(start.head.y, 0.8f);
    EXPECT_LT(down.head.y, 0.25f) << "lying down";
    EXPECT_LT(down.head.z, -0.7f) << "backwards, away from what it faced";
    EXPECT_LT(Apart(down, PoseZombie(motion, 3 * length, lengths)), 1e-5f) << "then still";
    // Halfway, it is on its way.
    const ZombiePose half = PoseZombie(motion, length / 2, lengths);
    // Together with the next check this puts the head between both ends with a margin of 0.1,
    // which rules out a body that snaps down at the start or at the end.
    EXPECT_LT(half.head.y, start.head.y - 0.1f);
    EXPECT_GT(half.head.y, down.head.y + 0.1f);
  }
}

TEST(BodyPose, AFlyingBodyTumblesOverTowardsWhereItFlies) {
  const MotionLengths lengths;
  // At 1.6 turns a second a quarter turn takes 0.15625 s and half a turn 0.3125 s. If the tumbling
  // speed in PoseZombie changes, this number must follow.
  const float quarterTurn = 1 / (4 * 1.6f);
  // After a quarter turn the body lies level, so the sign of the head's x shows which way it tips:
  // side 1 towards +x, side -1 towards -x.
  EXPECT_GT(PoseZombie(ZombieMotion::Fly, quarterTurn, lengths, 1).head.x, 0.3f);
  EXPECT_LT(PoseZombie(ZombieMotion::Fly, quarterTurn, lengths, -1).head.x, -0.3f);
  const ZombiePose over = PoseZombie(ZombieMotion::Fly, 2 * quarterTurn, lengths, 1);
  EXPECT_LT(over.head.y, over.foot[0].y) << "upside down half a turn on";
}

// Flying overrides Run, Attack and Dance, but not Hit: a zombie whose fall has begun goes on
// falling even while it is carried off.
TEST(BodyPose, TheMotionIsTheControllersStateUnlessAKnockCarriesItOff) {
  struct Case {
    const char* state;
    bool flying;
    ZombieMotion motion;
  };
  for (const Case c : {Case{"Run", false, ZombieMotion::Walk}, Case{"Run", true, ZombieMotion::Fly},
                       Case{"Attack", false, ZombieMotion::Attack}, Case{"Attack", true, ZombieMotion::Fly},
                       Case{"Dance", false, ZombieMotion::Dance}, Case{"Dance", true, ZombieMotion::Fly},
                       Case{"Hit", false, ZombieMotion::Fall}, Case{"Hit", true, ZombieMotion::Fall},
                       Case{"Grab", false, ZombieMotion::Grab}, Case{"Die", false, ZombieMotion::Die},
                       Case{"Idle", false, ZombieMotion::Stand}, Case{"", false, ZombieMotion::Stand}})
    EXPECT_EQ(MotionOf(c.state, c.flying), c.motion) << c.state << (c.flying ? " flying" : "");
}

// Fists are given as offsets from their rest position, so this length is how far a fist has
// strayed and 0 means at rest.
float Length(Vector3 v) { return v.magnitude(); }

TEST(HandsPose, EachMoveLeavesItsRestAndComesBackAtItsEnd) {
  const MotionLengths lengths;
  struct Case {
    const char* trigger;  // "" for the tap's punch
    HandsMove move;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    bool (*midway)(const HandsPose&);
    const char* what;
  };
  // The swinging fist crosses over: fist 0, the left one, ends up at positive x for a swing to the
  // right, and fist 1 at negative x for a swing to the left.
  const Case cases[] = {
      {"Right", HandsMove::SwingRight, [](const HandsPose& p) { return p.fist[0].x > 1; }, "the left fist slashes right"},
      {"Left", HandsMove::SwingLeft, [](const HandsPose& p) { return p.fist[1].x < -1; }, "the right fist slashes left"},
      {"Down", HandsMove::SwingDown, [](const HandsPose& p) { return p.fist[0].z > 0.4f && p.fist[1].z > 0.4f; },
       "both fists come down in front"},
      {"All", HandsMove::Sweep, [](const HandsPose& p) { return p.fist[0].x < -0.8f && p.fist[1].x > 0.8f; },
       "the fists sweep apart"},
      {"", HandsMove::Punch, [](const HandsPose& p) { return p.fist[1].z > 1.2f; }, "the right fist jabs in"},
  };
  for (const Case& c : cases) {
    if (*c.trigger) {
      EXPECT_EQ(HandsMoveOf(c.trigger), c.move) << c.trigger;
    }
    // The punch has its own length, while the three swings and the sweep share one. The wrong
    // length would move both the midpoint and the end.
    const float length = c.move == HandsMove::Punch ? lengths.punch : lengths.swing;
    const HandsPose start = PoseHands(c.move, 0, lengths);
    const HandsPose mid = PoseHands(c.move, length / 2, lengths);
    const HandsPose end = PoseHands(c.move, length, lengths);
    EXPECT_TRUE(c.midway(mid)) << c.what;
    for (int i = 0; i < 2; ++i) {
      // Start and end must both be at rest, so that a move can begin from and return to the
      // resting pose without a visible jump.
      EXPECT_LT(Length(start.fist[i]), 1e-4f) << c.what;
      EXPECT_LT(Length(end.fist[i]), 1e-3f) << c.what;
    }
  }
  EXPECT_EQ(HandsMoveOf("Idle"), HandsMove::Rest);
  // At rest the fists only sway.
  for (float t = 0; t < 3; t += 0.1f)
    for (int i = 0; i < 2; ++i) EXPECT_LT(Length(PoseHands(HandsMove::Rest, t, lengths).fist[i]), 0.05f);
}

}  // namespace
}  // namespace gloamrest::frontend
