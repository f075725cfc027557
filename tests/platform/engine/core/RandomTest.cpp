/*
 * Checks the ranges and repeatability of the static random functions. They take no engine
 * argument, so a test builds an engine first.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Random.h>

namespace {

// Builds an engine from the seed for each call, so two calls with one seed start from the same
// state.
std::vector<int> Draws(std::uint32_t seed) {
  gloam::EngineOptions options;
  options.seed = seed;
  gloam::Engine engine{std::move(options)};
  std::vector<int> out;
  for (int i = 0; i < 50; ++i) out.push_back(gloam::Random::Range(0, 1000));
  return out;
}

TEST(Random, IntegerDrawsStayInHalfOpenRangeAndReachBothInnerEnds) {
  gloam::Engine engine{gloam::EngineOptions{}};
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = gloam::Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(gloam::Random::Range(4, 4), 4) << "an empty range gives its minimum";
  EXPECT_EQ(gloam::Random::Range(5, 1), 5);
  // The span is 4294967295, too large for a signed 32-bit difference.
  const int wide = gloam::Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatDrawsStayInClosedRange) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // Both start beyond the opposite end of the range, so the first draw replaces them.
  float lo = 10;
  float hi = -10;
  for (int i = 0; i < 5000; ++i) {
    const float v = gloam::Random::Range(1.5f, 2.5f);
    ASSERT_GE(v, 1.5f);
    ASSERT_LE(v, 2.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1.51f);
  EXPECT_GT(hi, 2.49f);
  EXPECT_FLOAT_EQ(gloam::Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, TheSeedFixesTheSequence) {
  EXPECT_EQ(Draws(7), Draws(7));
  EXPECT_NE(Draws(7), Draws(8));
}

}  // namespace
