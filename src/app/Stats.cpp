#include "app/Stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloamrest::app {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of the regularized incomplete beta function
// (modified Lentz), which converges fast for x < (a + 1) / (a + b + 2).
double BetaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double f = d;
  for (int m = 1; m <= 500; ++m) {
    const double m2 = 2.0 * m;
    double step = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + step * d;
    c = 1 + step / c;
    if (std::fabs(d) < kTiny) d = kTiny;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    f *= d * c;
    step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + step * d;
    c = 1 + step / c;
    if (std::fabs(d) < kTiny) d = kTiny;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    f *= delta;
    if (std::fabs(delta - 1) < 1e-15) break;
  }
  return f;
}

// I_x(a, b).
double RegularizedBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
  return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

double ToDouble(Wide v) { return static_cast<double>(v); }

}  // namespace

double Moments::Mean() const { return n ? ToDouble(sum) / static_cast<double>(n) : 0; }

double Moments::Variance() const {
  if (n < 2) return 0;
  // n Σx² - (Σx)² is exact in whole numbers; only the division rounds.
  const Wide spread = static_cast<Wide>(n) * sumSquares - sum * sum;
  return ToDouble(spread) / (static_cast<double>(n) * static_cast<double>(n - 1));
}

Estimate MeanInterval(const Moments& m, double scale) {
  Estimate e{m.Mean() * scale, kNone, kNone};
  if (m.n < 2) return e;
  const double half =
      StudentQuantile(0.95, static_cast<double>(m.n - 1)) * std::sqrt(m.Variance() / static_cast<double>(m.n)) * scale;
  e.low = e.value - half;
  e.high = e.value + half;
  return e;
}

Estimate RatioInterval(const RatioMoments& m, double scale) {
  const double sx = ToDouble(m.x.sum), sy = ToDouble(m.y.sum);
  if (m.y.sum == 0) return {0, kNone, kNone};
  const double r = sx / sy;
  Estimate e{r * scale, kNone, kNone};
  const auto n = static_cast<double>(m.x.n);
  if (m.x.n < 2) return e;
  // Σ (x_i - r y_i)² = Σx² - 2r Σxy + r² Σy²; its share of the total y gives the variance of r.
  const double residual =
      std::max(0.0, ToDouble(m.x.sumSquares) - 2 * r * ToDouble(m.sumProducts) + r * r * ToDouble(m.y.sumSquares));
  const double meanY = sy / n;
  const double se = std::sqrt(residual / (n - 1) / n) / meanY;
  e.low = (r - kNormal95 * se) * scale;
  e.high = (r + kNormal95 * se) * scale;
  return e;
}

Difference Welch(const Moments& a, const Moments& b, double scale) {
  Difference d{(b.Mean() - a.Mean()) * scale, kNone, kNone, kNone};
  if (a.n < 2 || b.n < 2) return d;
  const double va = a.Variance() / static_cast<double>(a.n), vb = b.Variance() / static_cast<double>(b.n);
  const double se = std::sqrt(va + vb);
  if (se == 0) {
    // Both groups without spread: equal means are no difference, others a sure one.
    d.low = d.high = d.value;
    d.p = d.value == 0 ? 1 : 0;
    return d;
  }
  const double df = (va + vb) * (va + vb) /
                    (va * va / static_cast<double>(a.n - 1) + vb * vb / static_cast<double>(b.n - 1));
  const double t = (b.Mean() - a.Mean()) / se;
  const double half = StudentQuantile(0.95, df) * se * scale;
  d.low = d.value - half;
  d.high = d.value + half;
  d.p = StudentTwoSidedP(t, df);
  return d;
}

double StudentTwoSidedP(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return kNone;
  if (std::isinf(t)) return 0;
  return RegularizedBeta(df / 2, 0.5, df / (df + t * t));
}

double StudentQuantile(double level, double df) {
  // Bisection on the tail: slow next to a series, but exact to the last bit
  // and the same on every machine.
  const double tail = 1 - level;
  double low = 0, high = 1;
  while (StudentTwoSidedP(high, df) > tail && high < 1e12) high *= 2;
  for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
    const double mid = (low + high) / 2;
    (StudentTwoSidedP(mid, df) > tail ? low : high) = mid;
  }
  return (low + high) / 2;
}

double ChiSquareOneTail(double x) {
  if (!(x > 0)) return 1;
  return std::erfc(std::sqrt(x / 2));
}

}  // namespace gloamrest::app
