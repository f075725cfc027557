/*
 * Computes body poses for zombies and fist offsets for the player as plain functions of a motion,
 * the seconds spent in it and the motion lengths. MotionOf and HandsMoveOf turn controller states
 * and triggers into motions. PoseZombie fills a set of joint angles for the moment, and Build
 * turns those angles into points in body space. No state is kept between calls, so the same
 * arguments give the same pose and the caller owns the clock.
 */
#include "BodyPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gloamrest::desktop {
namespace {

using gloam::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2 * kPi;

// Body proportions, in heights.
constexpr float kHipHeight = 0.5f;
constexpr float kNeckHeight = 0.8f;
constexpr float kShoulderWidth = 0.17f;
constexpr float kHipWidth = 0.055f;
constexpr float kUpperArm = 0.16f;
constexpr float kForearm = 0.16f;
// Thigh and shin add up to kHipHeight (0.25 + 0.25 = 0.5), so a straight leg ends exactly at y =
// 0.
constexpr float kThigh = 0.25f;
constexpr float kShin = 0.25f;

// A limb's direction: `pitch` 0 hangs straight down, pi/2 points forward, pi
// straight up; `spread` turns it out to its own side (-1 left, +1 right).
Vector3 Limb(float pitch, float spread, float side) {
  // The result has length 1, so multiplying it by a bone length keeps that length at every angle.
  // Pitch pi/2 with no spread gives (0, 0, 1), straight forward.
  return {side * std::sin(spread), -std::cos(pitch) * std::cos(spread), std::sin(pitch) * std::cos(spread)};
}

// Rotations about the body's own axes, about `pivot`.
Vector3 AboutX(Vector3 v, float angle, Vector3 pivot) {  // positive leans forward
  const Vector3 d = v - pivot;
  return pivot + Vector3{d.x, d.y * std::cos(angle) - d.z * std::sin(angle), d.y * std::sin(angle) + d.z * std::cos(angle)};
}
Vector3 AboutZ(Vector3 v, float angle, Vector3 pivot) {  // positive rolls to the left
  const Vector3 d = v - pivot;
  return pivot + Vector3{d.x * std::cos(angle) - d.y * std::sin(angle), d.x * std::sin(angle) + d.y * std::cos(angle), d.z};
}
// A positive angle turns the body towards its right: (0, 0, 1) turned by pi/2 becomes (1, 0, 0).
Vector3 AboutY(Vector3 v, float angle, Vector3 pivot) {
  const Vector3 d = v - pivot;
  return pivot + Vector3{d.x * std::cos(angle) + d.z * std::sin(angle), d.y, -d.x * std::sin(angle) + d.z * std::cos(angle)};
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Fast at first, then slowing: 0.5 gives 0.75. It expects 0 to 1, since beyond 1 the value falls
// again.
float EaseOut(float t) { return 1 - (1 - t) * (1 - t); }

// Joint angles of one moment; the body is built from them.
struct Angles {
  // Angles are in radians. A motion sets only what it needs and these defaults stand for the rest:
  // arms slightly forward and out, legs straight.
  float armPitch[2] = {0.2f, 0.2f};
  float armSpread[2] = {0.1f, 0.1f};
  float elbow[2] = {0.1f, 0.1f};  // forearm's extra pitch
  float thigh[2] = {0, 0};
  float legSpread[2] = {0, 0};
  float knee[2] = {0, 0};  // shin bends back by this
  float lean = 0;          // upper body forward about the pelvis
  float headRoll = 0;
  float headNod = 0;
  // The whole body.
  float roll = 0;  // about its middle
  Vector3 rollPivot{0, 0.5f, 0};
  float pitch = 0;  // about its feet (a fall backwards is negative)
  float yaw = 0;
  Vector3 shift{};
  bool grounded = true;  // the lower foot stays on the ground
};

// Works from the inside out: limbs from their joints, then the lean of the upper body, then the
// turns of the whole body, then the ground. Later steps move points that earlier ones placed, so
// the order matters.
ZombiePose Build(const Angles& a) {
  ZombiePose p;
  p.pelvis = {0, kHipHeight, 0};
  p.neck = {0, kNeckHeight, 0};
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    p.hip[i] = {side * kHipWidth, kHipHeight, 0};
    p.knee[i] = p.hip[i] + Limb(a.thigh[i], a.legSpread[i], side) * kThigh;
    // The shin's pitch is the thigh's less the knee's bend, so a positive bend takes the foot
    // back. Thigh 0.45 and knee 0.15 give a shin at 0.3.
    p.foot[i] = p.knee[i] + Limb(a.thigh[i] - a.knee[i], a.legSpread[i], side) * kShin;
    p.shoulder[i] = {side * kShoulderWidth, kNeckHeight - 0.03f, 0};
    p.elbow[i] = p.shoulder[i] + Limb(a.armPitch[i], a.armSpread[i], side) * kUpperArm;
    p.hand[i] = p.elbow[i] + Limb(a.armPitch[i] + a.elbow[i], a.armSpread[i], side) * kForearm;
  }
  // The head's offset is turned about the origin, roll before nod, and then added to the neck, so
  // it tilts without leaving the neck.
  p.head = p.neck + AboutX(AboutZ(Vector3{0, 0.1f, 0.02f}, a.headRoll, {}), a.headNod, {});

  // Leans about the pelvis and leaves hips and legs alone. It must run before the loop below moves
  // the pelvis itself.
  auto upper = [&](Vector3& v) { v = AboutX(v, a.lean, p.pelvis); };
  upper(p.neck);
  upper(p.head);
  for (int i = 0; i < 2; ++i) {
    upper(p.shoulder[i]);
    upper(p.elbow[i]);
    upper(p.hand[i]);
  }

  // Holds every joint of the pose. A joint added to ZombiePose must be added here too, or it stays
  // behind when the body turns or shifts.
  Vector3* all[] = {&p.pelvis, &p.neck, &p.head, &p.shoulder[0], &p.shoulder[1], &p.elbow[0], &p.elbow[1],
                    &p.hand[0], &p.hand[1], &p.hip[0],      &p.hip[1],      &p.knee[0],  &p.knee[1],
                    &p.foot[0], &p.foot[1]};
  for (Vector3* v : all) {
    *v = AboutY(*v, a.yaw, {});
    *v = AboutZ(*v, a.roll, a.rollPivot);
    *v = AboutX(*v, a.pitch, {});
    *v = *v + a.shift;
  }
  if (a.grounded) {
    // Brings the lower foot to y = 0, which cancels any vertical shift. Motions that hover or lift
    // therefore clear `grounded`.
    const float lowest = std::min(p.foot[0].y, p.foot[1].y);
    for (Vector3* v : all) v->y -= lowest;
  }
  return p;
}

}  // namespace

// The order decides. Hit and Die win over flying, while flying wins over Run, Attack, Dance and
// Grab, because a flying zombie keeps its old state. Unknown states stand.
ZombieMotion MotionOf(std::string_view state, bool flying) {
  if (state == "Hit") return ZombieMotion::Fall;
  if (state == "Die") return ZombieMotion::Die;
  if (flying) return ZombieMotion::Fly;
  if (state == "Run") return ZombieMotion::Walk;
  if (state == "Attack") return ZombieMotion::Attack;
  if (state == "Dance") return ZombieMotion::Dance;
  if (state == "Grab") return ZombieMotion::Grab;
  return ZombieMotion::Stand;
}

ZombiePose PoseZombie(ZombieMotion motion, float s, const MotionLengths& lengths, float side) {
  Angles a;
  s = std::max(0.0f, s);
  // Radians gone through, one full turn per `length`: with 0.9 seconds, s = 0.45 gives pi. The
  // floor of 0.05 avoids a division by zero.
  auto cycle = [&](float length) { return kTau * s / std::max(0.05f, length); };
  switch (motion) {
    case ZombieMotion::Stand: {
      const float breath = std::sin(kTau * s / 3);
      a.armPitch[0] = a.armPitch[1] = 0.25f + 0.03f * breath;
      a.headNod = 0.05f * breath;
      break;
    }
    case ZombieMotion::Walk: {
      // A lurch: arms reaching out, legs swinging in turn, the head lolling.
      const float phase = cycle(lengths.walk);
      for (int i = 0; i < 2; ++i) {
        // The right leg runs half a cycle behind the left, so one thigh is at +0.45 when the other
        // is at -0.45.
        const float own = phase + (i == 0 ? 0 : kPi);
        a.thigh[i] = 0.45f * std::sin(own);
        // The cosine is positive while the thigh swings forward, so the knee bends then, up to
        // 0.6, and stays at 0.15 on the way back.
        a.knee[i] = 0.15f + 0.45f * std::max(0.0f, std::cos(own));
        a.armPitch[i] = 1.35f + 0.12f * std::sin(own + 0.6f);
        a.armSpread[i] = 0.12f;
        a.elbow[i] = 0.15f;
      }
      a.lean = 0.15f;
      a.headRoll = 0.15f * std::sin(phase / 2);
      a.roll = 0.04f * std::sin(phase);
      break;
    }
    case ZombieMotion::Attack: {
      // Clawing in turn, leaning in.
      const float phase = cycle(lengths.attack);
      a.armPitch[0] = 1.9f + 0.75f * std::sin(phase);
      a.armPitch[1] = 1.9f - 0.75f * std::sin(phase);
      for (int i = 0; i < 2; ++i) {
        a.armSpread[i] = 0.2f;
        a.elbow[i] = 0.5f;
      }
      a.thigh[0] = 0.3f;
      a.thigh[1] = -0.2f;
      a.knee[0] = a.knee[1] = 0.3f;
      // Twice the arms' rate, so the body leans in once for each arm's swing, between 0.18 and
      // 0.42.
      a.lean = 0.3f + 0.12f * std::sin(2 * phase);
      a.headNod = 0.2f;
      break;
    }
    // Rolls 1.6 turns a second. AboutZ rolls left for positive angles, hence the minus: side +1
    // tumbles to the right. Grounding is off because the feet pass over the head.
    case ZombieMotion::Fly: {
      // Tumbling over towards where it flies, limbs flailing.
      a.roll = -side * kTau * 1.6f * s;
      for (int i = 0; i < 2; ++i) {
        const float f = static_cast<float>(i);
        a.armPitch[i] = 2.6f + 0.35f * std::sin(14 * s + 2 * f);
        a.armSpread[i] = 0.7f;
        a.elbow[i] = 0.4f;
        a.thigh[i] = 0.35f * std::sin(11 * s + 3 * f);
        a.legSpread[i] = 0.35f;
        a.knee[i] = 0.45f;
      }
      a.grounded = false;
      break;
    }
    case ZombieMotion::Fall:
    case ZombieMotion::Die: {
      // Over backwards, arms flung over the head, then still.
      const float length = motion == ZombieMotion::Fall ? lengths.fall : lengths.die;
      // Runs from 0 to 1 and then stays, which holds the body still after the fall. Halfway
      // through, e is 0.75 and the body is tipped back 67.5 degrees.
      const float e = EaseOut(Clamp01(s / std::max(0.05f, length)));
      a.pitch = -0.5f * kPi * e;
      for (int i = 0; i < 2; ++i) {
        a.armPitch[i] = 0.4f + 2.4f * e;
        a.armSpread[i] = 0.2f + 0.4f * e;
        a.elbow[i] = 0.3f;
        a.thigh[i] = 0.25f * e * (i == 0 ? 1.0f : 0.6f);
        a.knee[i] = 0.35f * e;
        a.legSpread[i] = 0.05f + 0.12f * e;
      }
      a.headRoll = 0.5f * e;
      a.grounded = false;
      if (motion == ZombieMotion::Die) a.shift = {0, 0.06f * (1 - e), 0};  // down from its hover
      break;
    }
    case ZombieMotion::Dance: {
      // Arms up and waving, knees bouncing in turn, hips swaying.
      const float phase = cycle(lengths.dance);
      for (int i = 0; i < 2; ++i) {
        const float own = phase + (i == 0 ? 0 : kPi);
        a.armPitch[i] = 2.7f + 0.35f * std::sin(own);
        a.armSpread[i] = 0.45f + 0.2f * std::sin(phase);
        a.elbow[i] = 0.5f * std::sin(own);
        // Negative halves are cut to 0, so one knee lifts while the other leg rests.
        a.thigh[i] = 0.35f * std::max(0.0f, std::sin(own));
        a.knee[i] = 0.15f + 0.5f * std::max(0.0f, std::sin(own));
      }
      a.yaw = 0.35f * std::sin(phase / 2);
      a.shift = {0.05f * std::sin(phase), 0, 0};
      a.headRoll = 0.2f * std::sin(phase);
      break;
    }
    case ZombieMotion::Grab: {
      // Hovering, arms spread out towards the player it holds.
      const float phase = cycle(lengths.grab);
      for (int i = 0; i < 2; ++i) {
        a.armPitch[i] = 1.75f + 0.1f * std::sin(phase + static_cast<float>(i));
        a.armSpread[i] = 0.55f;
        a.elbow[i] = 0.1f;
        a.thigh[i] = 0.12f * std::sin(phase + 1.5f * static_cast<float>(i));
        a.knee[i] = 0.35f;
      }
      a.lean = -0.1f;
      // Hovers between 0.03 and 0.09 above the ground.
      a.shift = {0, 0.06f + 0.03f * std::sin(phase), 0};
      a.grounded = false;
      break;
    }
  }
  return Build(a);
}

// No trigger leads to Punch, so a caller has to choose that move itself. Unknown triggers rest.
HandsMove HandsMoveOf(std::string_view trigger) {
  if (trigger == "Left") return HandsMove::SwingLeft;
  if (trigger == "Right") return HandsMove::SwingRight;
  if (trigger == "Down") return HandsMove::SwingDown;
  if (trigger == "All") return HandsMove::Sweep;
  return HandsMove::Rest;
}

HandsPose PoseHands(HandsMove move, float s, const MotionLengths& lengths) {
  HandsPose p{};
  const float length = std::max(0.05f, move == HandsMove::Punch ? lengths.punch : lengths.swing);
  const float t = Clamp01(s / length);
  // Goes 0, 1, 0 as t goes 0, 0.5, 1, so the fists start and end at rest. t is clamped, so they
  // stay there once the move is over.
  const float k = std::sin(kPi * t);  // out and back within the move
  switch (move) {
    case HandsMove::Rest:
      // Uses the raw seconds rather than t, so the idle sway goes on without an end, the right
      // fist a quarter cycle ahead.
      for (int i = 0; i < 2; ++i) p.fist[i].y = 0.04f * std::sin(kTau * s / 2.2f + static_cast<float>(i) * kPi / 2);
      break;
    case HandsMove::SwingRight:  // the left fist slashes across to the right
      p.fist[0] = {1.5f * k, 0.35f * k, 0.7f * k};
      p.fist[1] = {0.3f * k, -0.1f * k, -0.2f * k};
      break;
    case HandsMove::SwingLeft:
      p.fist[1] = {-1.5f * k, 0.35f * k, 0.7f * k};
      p.fist[0] = {-0.3f * k, -0.1f * k, -0.2f * k};
      break;
    case HandsMove::SwingDown:  // both up, then down onto what stands before them
      // A full sine wave lifts the fists to 0.5 at t = 0.25 and drives them to -0.5 at t = 0.75.
      p.fist[0] = {0.3f * k, 0.5f * std::sin(kTau * t), 0.6f * k};
      p.fist[1] = {-0.3f * k, 0.5f * std::sin(kTau * t), 0.6f * k};
      break;
    case HandsMove::Sweep:
      p.fist[0] = {-0.9f * k, 0.6f * k, 0.4f * k};
      p.fist[1] = {0.9f * k, 0.6f * k, 0.4f * k};
      break;
    case HandsMove::Punch:  // the right fist jabs into the screen
      p.fist[1] = {-0.55f * k, 0.25f * k, 1.5f * k};
      p.fist[0] = {0, -0.05f * k, -0.2f * k};
      break;
  }
  return p;
}

}  // namespace gloamrest::desktop
