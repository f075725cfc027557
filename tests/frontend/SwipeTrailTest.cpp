/*
 * Puts mouse events into a real input state and checks which points the trail keeps, how they fade
 * and how long a drag was. An event is only seen by the trail at the next Frame(), which also
 * gives the point its time. The input counts y from the bottom and the trail from the top, so a
 * height turns over within kHeight.
 */
#include "SwipeTrail.h"

#include <gtest/gtest.h>

#include <gloamrest/engine/device/Input.h>

namespace gloamrest::frontend {
namespace {

constexpr float kHeight = 720;
// A power of two, so adding it up frame after frame brings in no rounding.
constexpr double kFrame = 1.0 / 64;

class SwipeTrailTest : public ::testing::Test {
protected:
  // One frame: what was injected becomes the frame's input, then the trail follows it.
  void Frame() {
    input.BeginFrame();
    now += kFrame;
    trail.Follow(input, kHeight, now);
  }
  gloam::InputState input;
  SwipeTrail trail;
  double now = 0;
};

TEST_F(SwipeTrailTest, ADragLeavesPointsWhereThePointerWentInWindowPixelsAndTheyFade) {
  input.PressMouse(100, 620);  // the engine's pixels, bottom left origin
  Frame();
  ASSERT_EQ(trail.points().size(), 1u);
  EXPECT_FLOAT_EQ(trail.points()[0].x, 100);
  // 620 from the bottom of a window 720 high is 100 from the top.
  EXPECT_FLOAT_EQ(trail.points()[0].y, 100) << "window pixels from the top";
  EXPECT_TRUE(trail.points()[0].starts);
  input.MoveMouse(300, 620);
  Frame();
  input.MoveMouse(301, 620);  // a pixel: not a new point
  Frame();
  EXPECT_EQ(trail.points().size(), 2u);
  EXPECT_FALSE(trail.ended());
  input.ReleaseMouse(500, 520);
  Frame();
  ASSERT_EQ(trail.points().size(), 3u);
  EXPECT_TRUE(trail.ended());
  EXPECT_FLOAT_EQ(trail.end().x, 500);
  EXPECT_FLOAT_EQ(trail.end().y, 200);
  // The step of one pixel made no point, so the second leg runs from 300 to 500 and not from 301:
  // 200 across and 100 down, about 223.6, after a first leg of 200.
  EXPECT_NEAR(trail.dragLength(), 200 + std::hypot(200.0f, 100.0f), 0.01f);
  Frame();
  EXPECT_FALSE(trail.ended()) << "an end is told once";

  // The newest point fades last, and all are gone a moment after.
  const SwipeTrail::Point last = trail.points().back();
  EXPECT_GT(SwipeTrail::Strength(last, now), SwipeTrail::Strength(trail.points().front(), now));
  EXPECT_FLOAT_EQ(SwipeTrail::Strength(last, last.at), 1);
  EXPECT_FLOAT_EQ(SwipeTrail::Strength(last, last.at + SwipeTrail::kLife), 0);
  while (now < last.at + SwipeTrail::kLife) Frame();
  EXPECT_TRUE(trail.points().empty());
}

TEST_F(SwipeTrailTest, ANewDragIsNotJoinedToTheFadingOneAndAHeldStillPointerAddsNothing) {
  input.PressMouse(100, 100);
  Frame();
  input.ReleaseMouse(400, 100);
  Frame();
  input.PressMouse(600, 300);
  Frame();
  ASSERT_EQ(trail.points().size(), 3u);
  EXPECT_TRUE(trail.points()[2].starts) << "the second drag starts afresh";
  // The first drag's 300 pixels are not carried over into the new one.
  EXPECT_FLOAT_EQ(trail.dragLength(), 0);
  // Forty frames of 1/64 second are 0.625 seconds.
  for (int i = 0; i < 40; ++i) Frame();  // held still past every point's life
  EXPECT_TRUE(trail.points().empty());
  input.MoveMouse(700, 300);
  Frame();
  ASSERT_EQ(trail.points().size(), 1u);
  EXPECT_TRUE(trail.points()[0].starts) << "nothing left to join to";
  // Let go where the pointer already was, so the length stays at the 100 pixels from 600 to 700.
  input.ReleaseMouse(700, 300);
  Frame();
  EXPECT_TRUE(trail.ended());
  EXPECT_FLOAT_EQ(trail.dragLength(), 100) << "the drag is measured where it went, faded or not";
}

TEST_F(SwipeTrailTest, MovesWithoutAPressLeaveNothing) {
  input.MoveMouse(100, 100);
  Frame();
  input.MoveMouse(400, 100);
  Frame();
  EXPECT_TRUE(trail.points().empty());
  EXPECT_FALSE(trail.ended());
}

}  // namespace
}  // namespace gloamrest::frontend
