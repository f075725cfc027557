/*
 * Checks three small helpers that run on time: words that pop up, a shake of the view, and a clock
 * for each body's motion. Each test hands in the time as plain seconds, so no engine runs and
 * every moment can be chosen exactly. Pop-ups and motions are also given a time earlier than their
 * own start, because the clock they follow can begin again while they are still alive.
 */
#include "PopUps.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "MotionClock.h"
#include "ViewShake.h"

namespace gloamrest::frontend {
namespace {

using Kind = Happening::Kind;

TEST(PopUps, KillsBossFallsAndCoinPrizesPopUpWhereTheyHappenedAndNothingElseDoes) {
  struct Case {
    Happening happening;
    const char* text;  // null: no pop-up
    PopUps::Tone tone;
  };
  // The three CoinPrize rows differ only in their amount: 2 is worded in the plural, 1 in the
  // singular, and 0 gives no pop-up at all.
  const Case cases[] = {
      {{Kind::Kill, {30, 0, 12}, false, 1}, "kill", PopUps::Tone::Kill},
      {{Kind::BossFall, {25, 0, 8}, false, 1}, "boss down", PopUps::Tone::Boss},
      {{Kind::CoinPrize, {25, 0, 8}, false, 2}, "+2 coins", PopUps::Tone::Coins},
      {{Kind::CoinPrize, {25, 0, 8}, false, 1}, "+1 coin", PopUps::Tone::Coins},
      {{Kind::CoinPrize, {25, 0, 8}, false, 0}, nullptr, {}},
      {{Kind::Swipe, {300, 200, 0}, true, 240}, nullptr, {}},
      {{Kind::Knock, {25, 0, 8}, false, 1}, nullptr, {}},
      {{Kind::BossTap, {300, 200, 0}, true, 1}, nullptr, {}},
      {{Kind::HitTaken, {25, 1, 0}, false, 1}, nullptr, {}},
      {{Kind::Pickup, {300, 200, 0}, true, 1}, nullptr, {}},
  };
  for (const Case& c : cases) {
    // A new PopUps for each row, so live() holds nothing but what this row added.
    PopUps popUps;
    popUps.Add(c.happening, 5);
    if (!c.text) {
      EXPECT_TRUE(popUps.live().empty()) << static_cast<int>(c.happening.kind);
      continue;
    }
    ASSERT_EQ(popUps.live().size(), 1u) << c.text;
    const PopUps::PopUp& p = popUps.live()[0];
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.tone, c.tone) << c.text;
    EXPECT_EQ(p.at, c.happening.at) << c.text;
    EXPECT_EQ(p.onScreen, c.happening.onScreen) << c.text;
  }
}

TEST(PopUps, APopUpRisesAndFadesWithinItsLifeAndIsThenDropped) {
  const PopUps::Look born = PopUps::LookAt(0);
  EXPECT_FLOAT_EQ(born.rise, 0);
  EXPECT_FLOAT_EQ(born.alpha, 1);
  float rise = 0;
  // The rise is sampled every 0.05 seconds and may stand still between samples, but it must not go
  // back down.
  for (double age = 0.05; age <= PopUps::kLife; age += 0.05) {
    const PopUps::Look look = PopUps::LookAt(age);
    EXPECT_GE(look.rise, rise) << age;
    rise = look.rise;
  }
  EXPECT_FLOAT_EQ(PopUps::LookAt(PopUps::kLife).alpha, 0);
  EXPECT_GT(PopUps::LookAt(0.1).scale, 1) << "it swells as it appears";

  PopUps popUps;
  popUps.Add({Kind::Kill, {}, false, 1}, 10);
  // Add and Age share one absolute clock: born at 10, the pop-up is halfway through its life here
  // and 0.01 seconds past it at the next call.
  popUps.Age(10 + PopUps::kLife / 2);
  EXPECT_EQ(popUps.live().size(), 1u);
  popUps.Age(10 + PopUps::kLife + 0.01);
  EXPECT_TRUE(popUps.live().empty());
  // A clock that starts again (another engine) does not leave one hanging.
  popUps.Add({Kind::Kill, {}, false, 1}, 10);
  // At 0.5 the pop-up born at 10 has an age of -9.5. If only a great age dropped it, it would stay
  // until the clock came round to 10 again.
  popUps.Age(0.5);
  EXPECT_TRUE(popUps.live().empty());
}

TEST(PopUps, AWordOffTheSideOfTheWindowIsToldAtItsEdgeAndOneInViewStaysPut) {
  struct Case {
    gloam::Vector2 wanted;
    gloam::Vector2 drawn;
  };
  // "kill" at 30 pixels: half a word is 0.32 * 30 * 4 + 9 = 47.4 pixels.
  for (const Case c : {Case{{400, 300}, {400, 300}}, Case{{900, 300}, {752.6f, 300}}, Case{{-50, 300}, {47.4f, 300}},
                       Case{{400, -80}, {400, 30}}, Case{{400, 700}, {400, 570}}}) {
    // Four letters at 30 pixels in a window of 800 by 600. The middle of the word is held between
    // 47.4 and 800 - 47.4 = 752.6 across, and between 30 and 570 down.
    const gloam::Vector2 at = PopUps::OnScreen(c.wanted, 4, 30, 800, 600);
    EXPECT_NEAR(at.x, c.drawn.x, 0.01f) << c.wanted.x << ", " << c.wanted.y;
    EXPECT_NEAR(at.y, c.drawn.y, 0.01f) << c.wanted.x << ", " << c.wanted.y;
  }
}

TEST(PopUps, ACrowdKilledAtOnceKeepsTheNewestWithinTheLimit) {
  PopUps popUps;
  for (int i = 0; i < 30; ++i) popUps.Add({Kind::CoinPrize, {}, false, i + 1}, 1);
  ASSERT_EQ(popUps.live().size(), PopUps::kMost);
  // The amounts run from 1 to 30 and the oldest go first, so with a limit of 10, say, the front
  // would be 30 - 10 + 1 = 21.
  EXPECT_EQ(popUps.live().front().text, "+" + std::to_string(30 - PopUps::kMost + 1) + " coins");
  EXPECT_EQ(popUps.live().back().text, "+30 coins");
}

TEST(ViewShake, AHitJoltsTheViewBrieflyAndTheJoltDiesAway) {
  ViewShake shake;
  // This is the squared length of the offset; the loop below takes the root before comparing it
  // with kStrength.
  auto size = [&](double t) { return shake.Offset(t).x * shake.Offset(t).x + shake.Offset(t).y * shake.Offset(t).y; };
  EXPECT_FLOAT_EQ(size(3), 0) << "still before any hit";
  shake.Start(3);
  float early = 0;
  float late = 0;
  for (double t = 3; t < 3 + ViewShake::kLength; t += 0.002) {
    const float s = std::sqrt(size(t));
    // Full strength on both axes at once has a length of about 1.41 times kStrength, which this
    // bound still admits.
    EXPECT_LE(s, ViewShake::kStrength * 1.5f);
    // The peak of the first sixth is set against the peak of the last third, so a single sample
    // near zero cannot decide the result.
    if (t < 3 + ViewShake::kLength / 6) early = std::max(early, s);
    if (t > 3 + 2 * ViewShake::kLength / 3) late = std::max(late, s);
  }
  EXPECT_GT(early, ViewShake::kStrength / 2);
  EXPECT_LT(late, early / 2) << "it dies away";
  EXPECT_FLOAT_EQ(size(3 + ViewShake::kLength), 0);
  EXPECT_FLOAT_EQ(size(2), 0) << "nor before it began";
}

TEST(MotionClock, EachBodyCountsFromWhenItsMotionBegan) {
  MotionClock clock;
  // Only the addresses of these two matter: they are the keys by which the clock tells bodies
  // apart.
  int a = 0;
  int b = 0;
  EXPECT_DOUBLE_EQ(clock.Seconds(&a, 1, 10), 0);
  EXPECT_DOUBLE_EQ(clock.Seconds(&a, 1, 10.5), 0.5);
  EXPECT_DOUBLE_EQ(clock.Seconds(&b, 1, 10.5, 0.75f), 0) << "another body has its own time";
  EXPECT_FLOAT_EQ(clock.Phase(&b), 0.75f);
  clock.Seconds(&b, 2, 10.6, 0.1f);
  EXPECT_FLOAT_EQ(clock.Phase(&b), 0.75f) << "kept from the first sight";
  EXPECT_DOUBLE_EQ(clock.Seconds(&a, 2, 11), 0) << "a new motion starts from 0";
  EXPECT_DOUBLE_EQ(clock.Seconds(&a, 2, 11.25), 0.25);
  EXPECT_DOUBLE_EQ(clock.Seconds(&a, 2, 0.5), 0) << "a clock that starts again";
  // Body a was last seen at 0.5 and b at 10.6. Both are more than one second before 20, so both
  // are forgotten.
  clock.ForgetUnseen(20, 1);
  EXPECT_EQ(clock.size(), 0u);
  clock.Seconds(&a, 1, 20);
  clock.Seconds(&b, 1, 18);
  clock.ForgetUnseen(20, 1);
  EXPECT_EQ(clock.size(), 1u) << "the body not seen for two seconds is forgotten";
}

}  // namespace
}  // namespace gloamrest::frontend
