#pragma once

#include <cstdint>

namespace gloamrest::app {

// Sums of squares of milliseconds over millions of matches pass 64 bits.
__extension__ typedef __int128 Wide;

// A value with its 95% interval; the bounds are NaN where the data give none
// (fewer than two values, for instance).
struct Estimate {
  double value = 0;
  double low = 0;
  double high = 0;
};

// A difference between two groups, with its 95% interval and the two-sided
// p-value of "no difference".
struct Difference {
  double value = 0;
  double low = 0;
  double high = 0;
  double p = 1;
};

// Count, sum and sum of squares of whole numbers. Exact, so that the same
// values give the same figures whatever order they arrive in (threads,
// slices merged).
struct Moments {
  std::int64_t n = 0;
  Wide sum = 0;
  Wide sumSquares = 0;

  void Add(std::int64_t x) {
    ++n;
    sum += x;
    sumSquares += static_cast<Wide>(x) * x;
  }
  void Merge(const Moments& other) {
    n += other.n;
    sum += other.sum;
    sumSquares += other.sumSquares;
  }
  double Mean() const;
  double Variance() const;  // the sample variance (n - 1); 0 below two values
};

// Paired sums of whole numbers (x_i, y_i), for a ratio of totals such as taps
// per fall (taps and falls per match) or kills per minute (kills and
// milliseconds per match).
struct RatioMoments {
  Moments x, y;
  Wide sumProducts = 0;

  void Add(std::int64_t xi, std::int64_t yi) {
    x.Add(xi);
    y.Add(yi);
    sumProducts += static_cast<Wide>(xi) * yi;
  }
  void Merge(const RatioMoments& other) {
    x.Merge(other.x);
    y.Merge(other.y);
    sumProducts += other.sumProducts;
  }
};

// The mean and its Student t interval, times `scale` (1/1000 for milliseconds).
Estimate MeanInterval(const Moments& m, double scale = 1);
// Σx / Σy times `scale`, with a normal interval from the delta method over
// the pairs (the matches), the usual one for a ratio of per-match totals.
Estimate RatioInterval(const RatioMoments& m, double scale = 1);
// Welch's t test of mean(b) - mean(a), times `scale`.
Difference Welch(const Moments& a, const Moments& b, double scale = 1);

// P(|T| >= t) for Student's t with `df` degrees of freedom (df may be fractional).
double StudentTwoSidedP(double t, double df);
// The t with StudentTwoSidedP(t, df) = 1 - level: 2.228 for 95% at 10 df.
double StudentQuantile(double level, double df);
// P(X >= x) for a chi-square with one degree of freedom.
double ChiSquareOneTail(double x);

// 1.96: the two-sided 95% point of the normal.
inline constexpr double kNormal95 = 1.959963984540054;

}  // namespace gloamrest::app
