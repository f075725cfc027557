/*
 * Checks an integer that is kept as a random offset and the sum of number and offset, so the
 * number itself is not stored as it is. Reading it back subtracts the offset, and both directions
 * wrap at the 32-bit limits. The offsets come from the current engine's seeded random source,
 * which is why the fixture keeps an engine alive. Since each mask is random, several tests repeat
 * their draws to reach the edges.
 */
#include <gloamrest/economy/Safe.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <type_traits>

#include <gloamrest/engine/core/Engine.h>

namespace {

using SafeInt = Safe::SafeInt;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The stored layout: offset, then value, two 32-bit fields.
static_assert(std::is_standard_layout_v<SafeInt>);
static_assert(sizeof(SafeInt) == 8);
static_assert(offsetof(SafeInt, offset) == 0 && offsetof(SafeInt, value) == 4);

class SafeIntTest : public ::testing::Test {
protected:
  gloam::Engine engine{gloam::EngineOptions{}};
};

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic, where it wraps:
// kMax + 1 gives kMin.
std::int32_t WrappingSum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

TEST_F(SafeIntTest, HoldsTheValueUnderAMaskInRange) {
  for (const std::int32_t v : {0, 1, -1, 999, -1000, 123456789, kMax, kMin, kMax - 500,
                               kMin + 500}) {
    SCOPED_TRACE(v);
    for (int draw = 0; draw < 50; ++draw) {
      const SafeInt masked(v);
      EXPECT_GE(masked.offset, -1000);
      EXPECT_LE(masked.offset, 999);
      EXPECT_EQ(masked.value, WrappingSum(v, masked.offset));
      EXPECT_EQ(masked.GetValue(), v);
      EXPECT_EQ(masked.ToString(), std::to_string(v));
    }
  }
}

// With 2,000 equally likely offsets, 40,000 draws miss a given end with a chance of about e^-20,
// so the exact limits can be expected.
TEST_F(SafeIntTest, OffsetsSpreadOverTheWholeRange) {
  int lowest = 0;
  int highest = 0;
  for (int draw = 0; draw < 40000; ++draw) {
    const SafeInt masked(0);
    lowest = std::min(lowest, masked.offset);
    highest = std::max(highest, masked.offset);
  }
  EXPECT_EQ(lowest, -1000);
  EXPECT_EQ(highest, 999);
}

TEST_F(SafeIntTest, TwoMasksOfOneValueUsuallyDifferButReadTheSame) {
  int differing = 0;
  for (int pair = 0; pair < 200; ++pair) {
    const SafeInt a(500);
    const SafeInt b(500);
    EXPECT_EQ(a.GetValue(), b.GetValue());
    if (a.offset != b.offset && a.value != b.value) ++differing;
  }
  EXPECT_GT(differing, 190);  // equal draws have a chance of 1 in 2000 per pair
}

TEST_F(SafeIntTest, ValuesNearTheLimitsWrapAndReadBack) {
  bool wrappedUp = false;
  bool wrappedDown = false;
  for (int draw = 0; draw < 200 && !(wrappedUp && wrappedDown); ++draw) {
    const SafeInt high(kMax);
    if (high.offset > 0) {
      wrappedUp = true;
      // The wrapped sum, written so that the expectation does not overflow: an offset of 1 gives
      // kMin, an offset of 2 gives kMin + 1.
      EXPECT_EQ(high.value, kMin + high.offset - 1);
    }
    EXPECT_EQ(high.GetValue(), kMax);
    const SafeInt low(kMin);
    if (low.offset < 0) {
      wrappedDown = true;
      // The mirror case: an offset of -1 takes kMin to kMax.
      EXPECT_EQ(low.value, kMax + low.offset + 1);
    }
    EXPECT_EQ(low.GetValue(), kMin);
  }
  EXPECT_TRUE(wrappedUp);
  EXPECT_TRUE(wrappedDown);
}

TEST_F(SafeIntTest, ZeroFilledAndDisposedValuesAreZero) {
  // No mask is drawn here, so both fields are zero and read back as 0 - 0.
  const SafeInt zeroFilled;
  EXPECT_EQ(zeroFilled.offset, 0);
  EXPECT_EQ(zeroFilled.value, 0);
  EXPECT_EQ(zeroFilled.GetValue(), 0);
  EXPECT_EQ(zeroFilled.ToString(), "0");

  SafeInt coins(1234);
  coins.Dispose();
  EXPECT_EQ(coins.offset, 0);
  EXPECT_EQ(coins.value, 0);
  EXPECT_EQ(coins.GetValue(), 0);
}

TEST_F(SafeIntTest, AddsAndSubtractsLogicalValuesUnderANewMask) {
  struct Case {
    std::int32_t a, b, sum, difference;
  };
  // The last three cases wrap: kMax + 1 gives kMin, and kMin - 1 gives kMax.
  for (const Case& c : {Case{2, 3, 5, -1}, Case{-7, 7, 0, -14}, Case{0, 0, 0, 0},
                        Case{1000000000, 1000000000, 2000000000, 0},
                        Case{kMax, 1, kMin, kMax - 1}, Case{kMin, 1, kMin + 1, kMax},
                        Case{kMin, -1, kMax, kMin + 1}}) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    const SafeInt a(c.a);
    const SafeInt b(c.b);
    const SafeInt sum = a + b;
    const SafeInt difference = a - b;
    EXPECT_EQ(sum.GetValue(), c.sum);
    EXPECT_EQ(difference.GetValue(), c.difference);
    EXPECT_GE(sum.offset, -1000);
    EXPECT_LE(sum.offset, 999);
    EXPECT_EQ(a.GetValue(), c.a);  // operands unchanged
  }
  // A zero-filled operand counts as 0.
  EXPECT_EQ((SafeInt(9) + SafeInt{}).GetValue(), 9);
}

TEST_F(SafeIntTest, CopiesAreIndependentValues) {
  SafeInt original(42);
  const SafeInt copy = original;
  original.Dispose();
  EXPECT_EQ(copy.GetValue(), 42);
  EXPECT_EQ(original.GetValue(), 0);
}

TEST(SafeIntSeed, TheMaskFollowsTheEngineSeed) {
  // Every call builds a new engine, so its random sequence starts afresh from the seed. Equal
  // seeds must repeat all eight offsets.
  const auto draws = [](std::uint32_t seed) {
    gloam::EngineOptions options;
    options.seed = seed;
    gloam::Engine engine{std::move(options)};
    std::vector<std::int32_t> offsets;
    for (int i = 0; i < 8; ++i) offsets.push_back(SafeInt(1).offset);
    return offsets;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

}  // namespace
