#pragma once

#include <string_view>

#include <gloamrest/engine/core/Math.h>

namespace gloamrest::desktop {

// What a zombie's body is doing, read from its animation controller's state
// and its knock orders (a flying zombie keeps the state it had).
enum class ZombieMotion { Stand, Walk, Attack, Fly, Fall, Dance, Grab, Die };

// The motion for a controller state ("Run", "Attack", "Hit", "Dance", "Grab",
// "Die"); `flying` while a knock order carries it sideways.
ZombieMotion MotionOf(std::string_view animatorState, bool flying);

// Seconds one cycle (or, for a fall, the whole fall) of each motion lasts.
struct MotionLengths {
  float walk = 0.9f;
  float attack = 0.7f;
  float fall = 0.5f;
  float dance = 1.2f;
  float grab = 1.6f;
  float die = 1.5f;
  float swing = 0.3f;  // a swipe or felling swing of the hands
  float punch = 0.25f; // a tap's punch
};

// A body in its own space: x to its right, y up, z the way it faces; its feet
// stand at the origin and its height is 1. Index 0 is its left side.
struct ZombiePose {
  gloam::Vector3 pelvis, neck, head;
  float headRadius = 0.1f;
  gloam::Vector3 shoulder[2], elbow[2], hand[2];
  gloam::Vector3 hip[2], knee[2], foot[2];
};

// The pose `seconds` into `motion`. `side` is where a flying body goes (+1 its
// right, -1 its left): it tumbles that way.
ZombiePose PoseZombie(ZombieMotion motion, float seconds, const MotionLengths& lengths, float side = 1);

// What the player's hands do, from the hands' triggers ("Left", "Right",
// "Down", "All") and the taps.
enum class HandsMove { Rest, SwingLeft, SwingRight, SwingDown, Sweep, Punch };
HandsMove HandsMoveOf(std::string_view trigger);

// Where each fist is, as an offset from where it rests, in world units (x to
// the right of the screen, y up, z into it). Index 0 is the left fist.
struct HandsPose {
  gloam::Vector3 fist[2];
};
HandsPose PoseHands(HandsMove move, float seconds, const MotionLengths& lengths);

}  // namespace gloamrest::desktop
