// The figures a study gives, against tables worked by hand (ties, a life
// censored at the length of a death, censoring at the end) and against large
// simulated cases whose answer is known.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/Stats.h"
#include "app/Survival.h"

namespace {

using namespace gloamrest::app;

struct Life {
  double seconds;
  bool died;
};

SurvivalTable Table(const std::vector<Life>& lives) {
  SurvivalTable t;
  for (const Life& l : lives) t.Add(std::llround(l.seconds * 1000), l.died);
  return t;
}

// Six lives: deaths at 1, two at 2 (a tie) and 4; censored at 3 and at the end, 5.
//   t  at risk  deaths  S                 Greenwood sum
//   1  6        1       5/6               1/(6·5)            = 1/30
//   2  5        2       5/6 · 3/5 = 1/2   + 2/(5·3)          = 1/6
//   3  3        0 (1 censored)
//   4  2        1       1/2 · 1/2 = 1/4   + 1/(2·1)          = 2/3
//   5  1        0 (1 censored)
// Band: S^exp(±1.96 √G / |ln S|): at 1, [0.27312, 0.97471]; at 2, [0.11095,
// 0.80371]; at 4, [0.01231, 0.64595].
const std::vector<Life> kA{{1, true}, {2, true}, {2, true}, {3, false}, {4, true}, {5, false}};
// Five lives: censored at 1 (the length of A's first death), deaths at 3, 3 and 6, censored at the end, 7.
const std::vector<Life> kB{{1, false}, {3, true}, {3, true}, {6, true}, {7, false}};

TEST(KaplanMeier, StepsAtRiskAndBandMatchTheTableWorkedByHand) {
  const std::vector<SurvivalStep> steps = KaplanMeier(Table(kA));
  ASSERT_EQ(steps.size(), 5u);
  struct Row {
    double seconds;
    std::int64_t atRisk, deaths, censored;
    double survival, low, high;
  };
  const Row expected[] = {{1, 6, 1, 0, 5.0 / 6, 0.27312285, 0.97471243},
                          {2, 5, 2, 0, 0.5, 0.11094826, 0.80370924},
                          {3, 3, 0, 1, 0.5, 0.11094826, 0.80370924},
                          {4, 2, 1, 0, 0.25, 0.01230952, 0.64594854},
                          {5, 1, 0, 1, 0.25, 0.01230952, 0.64594854}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(steps[i].seconds, expected[i].seconds);
    EXPECT_EQ(steps[i].atRisk, expected[i].atRisk);
    EXPECT_EQ(steps[i].deaths, expected[i].deaths);
    EXPECT_EQ(steps[i].censored, expected[i].censored);
    EXPECT_NEAR(steps[i].survival, expected[i].survival, 1e-12);
    EXPECT_NEAR(steps[i].low, expected[i].low, 1e-7);
    EXPECT_NEAR(steps[i].high, expected[i].high, 1e-7);
  }
}

TEST(KaplanMeier, TheMedianIsWhereTheCurveFirstReachesOneHalfAndItsIntervalWhereTheBandDoes) {
  const MedianSurvival m = Median(Table(kA));
  EXPECT_TRUE(m.reached);
  EXPECT_DOUBLE_EQ(m.seconds, 2);
  EXPECT_FALSE(m.lowOpen);
  EXPECT_DOUBLE_EQ(m.low, 1);  // the lower edge is under one half from the first death
  EXPECT_TRUE(m.highOpen) << "the upper edge never comes down to one half";

  // B's curve: 1 (censored), 3: 4 at risk, 2 die, S = 1/2; 6: 2 at risk, 1 dies, S = 1/4.
  const MedianSurvival b = Median(Table(kB));
  EXPECT_DOUBLE_EQ(b.seconds, 3);
}

TEST(KaplanMeier, LivesThatAllSurviveGiveOverTheLongestAndNoDeaths) {
  const SurvivalTable t = Table({{60, false}, {60, false}, {42.5, false}});
  EXPECT_EQ(t.deaths(), 0);
  EXPECT_EQ(t.censored(), 3);
  const MedianSurvival m = Median(t);
  EXPECT_FALSE(m.reached);
  EXPECT_DOUBLE_EQ(m.over, 60);
  EXPECT_TRUE(m.lowOpen);
  for (const SurvivalStep& s : KaplanMeier(t)) EXPECT_EQ(s.survival, 1);
}

TEST(KaplanMeier, EveryLifeDeadEndsAtZeroWithAClosedBand) {
  const std::vector<SurvivalStep> steps = KaplanMeier(Table({{1, true}, {2, true}}));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].survival, 0);
  EXPECT_EQ(steps[1].low, 0);
  EXPECT_EQ(steps[1].high, 0);
}

// A against B, at each length where either has a death (E: B's expected deaths,
// V: its variance d·(nB/n)·(nA/n)·(n-d)/(n-1)):
//   t  nA nB  dA dB   E        V
//   1  6  5   1  0    5/11     30/121
//   2  5  4   2  0    8/9      2·(4/9)(5/9)·7/8
//   3  3  4   0  2    8/7      2·(4/7)(3/7)·5/6   (A's life censored at 3 is at risk)
//   4  2  2   1  0    1/2      1/4
//   6  0  2   0  1    1        0
// O = 3, E = 3.986291, V = 1.338196, chi-square = 0.726927, p = 0.393881.
TEST(LogRank, MatchesTheTableWorkedByHand) {
  const LogRank r = LogRankTest(Table(kA), Table(kB));
  EXPECT_DOUBLE_EQ(r.observed, 3);
  EXPECT_NEAR(r.expected, 3.9862915, 1e-6);
  EXPECT_NEAR(r.chiSquare, 0.7269272, 1e-6);
  EXPECT_NEAR(r.p, 0.3938810, 1e-5);
  // The test is symmetric: A's deaths against B's give the same chi-square.
  EXPECT_NEAR(LogRankTest(Table(kB), Table(kA)).chiSquare, r.chiSquare, 1e-12);
  EXPECT_DOUBLE_EQ(LogRankTest(Table(kA), Table(kA)).p, 1);
}

// Life lengths drawn from an exponential of mean `mean`, censored at `end`
// as a match's end censors the life still going.
SurvivalTable Exponential(std::mt19937_64& draw, int lives, double mean, double end) {
  std::uniform_real_distribution<double> u(0, 1);
  SurvivalTable t;
  for (int i = 0; i < lives; ++i) {
    const double length = -mean * std::log1p(-u(draw));
    t.Add(std::llround(std::min(length, end) * 1000), length < end);
  }
  return t;
}

TEST(KaplanMeier, ALargeExponentialCaseGivesItsKnownCurveAndMedian) {
  std::mt19937_64 draw(20261225);
  const SurvivalTable t = Exponential(draw, 20000, 100, 150);
  // A life outlives 150 s with chance e^-1.5: some 4,463 of 20,000 are censored.
  EXPECT_NEAR(static_cast<double>(t.censored()), 20000 * std::exp(-1.5), 4 * std::sqrt(20000 * 0.22 * 0.78));
  const double trueMedian = 100 * std::log(2.0);
  const MedianSurvival m = Median(t);
  ASSERT_TRUE(m.reached);
  EXPECT_NEAR(m.seconds, trueMedian, 2.5);
  EXPECT_LT(m.low, trueMedian);
  EXPECT_GT(m.high, trueMedian);
  EXPECT_LT(m.high - m.low, 6) << "20,000 lives pin the median down";
  for (const SurvivalStep& s : KaplanMeier(t)) {
    if (s.seconds < 10 || s.seconds > 140 || s.deaths == 0) continue;
    EXPECT_NEAR(s.survival, std::exp(-s.seconds / 100), 0.012) << "at " << s.seconds;
    EXPECT_LE(s.low, s.survival);
    EXPECT_GE(s.high, s.survival);
  }
}

TEST(LogRank, TellsExponentialsApartAndHoldsItsLevelWhenTheyAreTheSame) {
  std::mt19937_64 draw(7);
  const SurvivalTable slow = Exponential(draw, 2000, 100, 150), fast = Exponential(draw, 2000, 80, 150);
  EXPECT_LT(LogRankTest(slow, fast).p, 1e-6);
  const LogRank faster = LogRankTest(slow, fast);
  EXPECT_GT(faster.observed, faster.expected) << "the shorter lives die more than the same survival expects";

  // Two samples of one distribution: "different" at the 5% level about one time in twenty.
  int rejected = 0;
  constexpr int kRuns = 400;
  for (int run = 0; run < kRuns; ++run)
    rejected += LogRankTest(Exponential(draw, 200, 100, 150), Exponential(draw, 200, 100, 150)).p < 0.05;
  EXPECT_GE(rejected, kRuns * 2 / 100);
  EXPECT_LE(rejected, kRuns * 9 / 100);
}

TEST(MedianDifference, IsTheDifferenceOfTheMediansWithTheLogRankP) {
  std::mt19937_64 draw(11);
  const SurvivalTable a = Exponential(draw, 3000, 100, 400), b = Exponential(draw, 3000, 50, 400);
  const Difference d = MedianDifference(a, b);
  EXPECT_NEAR(d.value, (50 - 100) * std::log(2.0), 6);
  EXPECT_LT(d.low, d.value);
  EXPECT_GT(d.high, d.value);
  EXPECT_LT(d.high, 0) << "halving the mean life is a difference the interval sees";
  EXPECT_DOUBLE_EQ(d.p, LogRankTest(a, b).p);
  // A median not reached leaves the difference open.
  const Difference open = MedianDifference(a, Table({{10, false}, {10, false}}));
  EXPECT_TRUE(std::isnan(open.value));
}

TEST(StudentT, AgreesWithClosedFormsAndTheTable) {
  // One degree of freedom is the Cauchy: P(|T| >= t) = 1 - 2 atan(t) / pi; two: 1 - t / sqrt(2 + t²).
  for (double t : {0.1, 1.0, 3.5, 40.0}) {
    EXPECT_NEAR(StudentTwoSidedP(t, 1), 1 - 2 * std::atan(t) / M_PI, 1e-12) << t;
    EXPECT_NEAR(StudentTwoSidedP(t, 2), 1 - t / std::sqrt(2 + t * t), 1e-12) << t;
  }
  struct Point {
    double df, t95;
  };
  for (const Point& p : {Point{1, 12.7062047}, Point{4, 2.7764451}, Point{10, 2.2281389}, Point{30, 2.0422725},
                         Point{1e6, 1.9599663}}) {
    EXPECT_NEAR(StudentQuantile(0.95, p.df), p.t95, 1e-6) << p.df;
    EXPECT_NEAR(StudentTwoSidedP(p.t95, p.df), 0.05, 1e-8) << p.df;
  }
  EXPECT_DOUBLE_EQ(StudentTwoSidedP(0, 5), 1);
  EXPECT_NEAR(ChiSquareOneTail(3.841458821), 0.05, 1e-9);
}

Moments Of(const std::vector<std::int64_t>& values) {
  Moments m;
  for (auto v : values) m.Add(v);
  return m;
}

TEST(Means, TheIntervalIsStudentsTAndWholeNumberSumsGiveTheSameFiguresInAnyOrder) {
  // 1..5: mean 3, variance 2.5, half width 2.7764451 · √(2.5/5).
  const Estimate e = MeanInterval(Of({1, 2, 3, 4, 5}));
  EXPECT_DOUBLE_EQ(e.value, 3);
  EXPECT_NEAR(e.high - e.value, 2.7764451 * std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(e.value - e.low, e.high - e.value, 1e-12);
  EXPECT_TRUE(std::isnan(MeanInterval(Of({7})).low)) << "one match has no interval";
  // Milliseconds scaled to seconds.
  EXPECT_DOUBLE_EQ(MeanInterval(Of({1500, 2500}), 0.001).value, 2);

  Moments forward, backward, split;
  for (std::int64_t v = 1; v <= 1000; ++v) forward.Add(v * 7919 % 1013);
  for (std::int64_t v = 1000; v >= 1; --v) backward.Add(v * 7919 % 1013);
  Moments half;
  for (std::int64_t v = 1; v <= 500; ++v) split.Add(v * 7919 % 1013);
  for (std::int64_t v = 501; v <= 1000; ++v) half.Add(v * 7919 % 1013);
  split.Merge(half);
  for (const Moments* m : {&backward, &split}) {
    EXPECT_EQ(MeanInterval(*m).value, MeanInterval(forward).value);
    EXPECT_EQ(MeanInterval(*m).low, MeanInterval(forward).low);
  }
}

TEST(Welch, MatchesTheWorkedCaseAndGivesOneForEqualGroups) {
  // a = 1..5 (mean 3, s² 2.5), b = 2,4,..,10 (mean 6, s² 10): se = √(0.5 + 2),
  // t = 3 / 1.5811388 = 1.8973666, df = 2.5² / (0.5²/4 + 2²/4) = 5.8823529.
  const Difference d = Welch(Of({1, 2, 3, 4, 5}), Of({2, 4, 6, 8, 10}));
  EXPECT_DOUBLE_EQ(d.value, 3);
  const double df = 6.25 / (0.0625 + 1);
  EXPECT_NEAR(d.p, StudentTwoSidedP(1.8973666, df), 1e-7);
  EXPECT_GT(d.p, 0.1);
  EXPECT_LT(d.p, 0.12);  // between the t table's 0.1 (t 1.943 at 6 df) and 0.12
  EXPECT_NEAR(d.high - d.value, StudentQuantile(0.95, df) * std::sqrt(2.5), 1e-9);
  EXPECT_DOUBLE_EQ(Welch(Of({1, 2, 3}), Of({1, 2, 3})).p, 1);
  EXPECT_DOUBLE_EQ(Welch(Of({4, 4}), Of({4, 4})).p, 1) << "no spread and no difference";
}

TEST(Ratios, TapsPerFallIsTheRatioOfTotalsWithAnIntervalAroundIt) {
  RatioMoments m;
  for (auto [taps, falls] : {std::pair{32, 2}, {16, 1}, {50, 3}, {0, 0}}) m.Add(taps, falls);
  const Estimate e = RatioInterval(m);
  EXPECT_DOUBLE_EQ(e.value, 98.0 / 6);
  EXPECT_LT(e.low, e.value);
  EXPECT_GT(e.high, e.value);
  RatioMoments none;
  none.Add(0, 0);
  EXPECT_EQ(RatioInterval(none).value, 0) << "no falls: nothing to divide";
}

}  // namespace
