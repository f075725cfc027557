/*
 * Turns tables of life lengths into survival curves, median lives and the comparison of two
 * groups. Lengths stay whole milliseconds as map keys, so equal lengths meet on one key and the
 * walks below see them in ascending order; they become seconds only in the results. Median reads
 * the steps KaplanMeier makes, and MedianDifference joins two medians with the p-value of
 * LogRankTest.
 */
#include "app/Survival.h"

#include <cmath>
#include <limits>

namespace gloamrest::app {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

double Seconds(std::int64_t milliseconds) { return static_cast<double>(milliseconds) / 1000; }

}  // namespace

void SurvivalTable::Add(std::int64_t milliseconds, bool died) {
  Count& c = counts_[milliseconds];
  (died ? c.deaths : c.censored) += 1;
  (died ? deaths_ : censored_) += 1;
}

void SurvivalTable::Merge(const SurvivalTable& other) {
  for (const auto& [at, c] : other.counts_) {
    Count& mine = counts_[at];
    mine.deaths += c.deaths;
    mine.censored += c.censored;
  }
  deaths_ += other.deaths_;
  censored_ += other.censored_;
}

double SurvivalTable::longest() const { return counts_.empty() ? 0 : Seconds(counts_.rbegin()->first); }

std::vector<SurvivalStep> KaplanMeier(const SurvivalTable& table) {
  std::vector<SurvivalStep> steps;
  std::int64_t atRisk = table.lives();
  double survival = 1, greenwood = 0;
  for (const auto& [at, c] : table.counts()) {
    SurvivalStep step;
    step.seconds = Seconds(at);
    step.atRisk = atRisk;
    step.deaths = c.deaths;
    step.censored = c.censored;
    if (c.deaths > 0) {
      const auto n = static_cast<double>(atRisk), d = static_cast<double>(c.deaths);
      // With 4 lives, a death at 1 s gives 0.75; one censored at 2 s leaves 2 at risk, so a death
      // at 3 s gives 0.75 * 1/2 = 0.375.
      survival *= 1 - d / n;
      // When everyone at risk dies, n - d is zero; the survival is then 0 too, and the first
      // branch below sets the band without using this sum.
      greenwood = c.deaths < atRisk ? greenwood + d / (n * (n - d)) : std::numeric_limits<double>::infinity();
    }
    step.survival = survival;
    if (survival <= 0) {
      step.low = step.high = 0;
    } else if (survival >= 1) {
      step.low = step.high = 1;
    } else {
      // log(-log S) is near normal with variance Greenwood / (log S)².
      const double spread = kNormal95 * std::sqrt(greenwood) / std::fabs(std::log(survival));
      // The survival is strictly between 0 and 1 here, so a power above 1 lowers it and one below
      // 1 raises it, and both edges stay within 0 and 1.
      step.low = std::pow(survival, std::exp(spread));
      step.high = std::pow(survival, std::exp(-spread));
    }
    steps.push_back(step);
    // Taken off after the step, so lives censored at this length still counted as at risk for its
    // deaths.
    atRisk -= c.deaths + c.censored;
  }
  return steps;
}

MedianSurvival Median(const SurvivalTable& table) {
  MedianSurvival m;
  m.over = table.longest();
  for (const SurvivalStep& s : KaplanMeier(table)) {
    if (!m.reached && s.survival <= 0.5) {
      m.reached = true;
      m.seconds = s.seconds;
    }
    if (m.lowOpen && s.low <= 0.5) {
      m.lowOpen = false;
      m.low = s.seconds;
    }
    if (m.highOpen && s.high <= 0.5) {
      m.highOpen = false;
      m.high = s.seconds;
    }
  }
  return m;
}

LogRank LogRankTest(const SurvivalTable& a, const SurvivalTable& b) {
  LogRank r;
  std::int64_t riskA = a.lives(), riskB = b.lives();
  double variance = 0;
  auto ia = a.counts().begin(), ib = b.counts().begin();
  const auto endA = a.counts().end(), endB = b.counts().end();
  while (ia != endA || ib != endB) {
    // The next length either table has, and what each has there.
    const std::int64_t at = ia == endA ? ib->first : ib == endB ? ia->first : std::min(ia->first, ib->first);
    SurvivalTable::Count ca, cb;
    // A table with no life at this length keeps zero counts and its iterator stays, while its
    // lives still count as at risk.
    if (ia != endA && ia->first == at) ca = (ia++)->second;
    if (ib != endB && ib->first == at) cb = (ib++)->second;
    const double d = static_cast<double>(ca.deaths + cb.deaths);
    const double n = static_cast<double>(riskA + riskB);
    if (d > 0 && n > 0) {
      const double share = static_cast<double>(riskB) / n;
      r.observed += static_cast<double>(cb.deaths);
      r.expected += d * share;
      // With one life left n - 1 would be zero.
      if (n > 1) variance += d * share * (1 - share) * (n - d) / (n - 1);
    }
    riskA -= ca.deaths + ca.censored;
    riskB -= cb.deaths + cb.censored;
  }
  // Without variance the chi-square stays 0 and p stays 1.
  if (variance > 0) {
    r.chiSquare = (r.observed - r.expected) * (r.observed - r.expected) / variance;
    r.p = ChiSquareOneTail(r.chiSquare);
  }
  return r;
}

Difference MedianDifference(const SurvivalTable& a, const SurvivalTable& b) {
  const MedianSurvival ma = Median(a), mb = Median(b);
  Difference d{kNone, kNone, kNone, LogRankTest(a, b).p};
  if (!ma.reached || !mb.reached) return d;
  d.value = mb.seconds - ma.seconds;
  if (ma.lowOpen || ma.highOpen || mb.lowOpen || mb.highOpen) return d;
  // Intervals 10..30 and 20..50 have half widths 10 and 15, which join to sqrt(325), about 18.
  const double sa = (ma.high - ma.low) / (2 * kNormal95), sb = (mb.high - mb.low) / (2 * kNormal95);
  const double half = kNormal95 * std::sqrt(sa * sa + sb * sb);
  d.low = d.value - half;
  d.high = d.value + half;
  return d;
}

}  // namespace gloamrest::app
