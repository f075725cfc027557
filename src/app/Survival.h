#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/Stats.h"

namespace gloamrest::app {

// Life lengths to the millisecond: how many lives ended in a death and how
// many were still going (censored) at each length. Counts, so that tables of
// slices add up to the table of the whole.
class SurvivalTable {
public:
  struct Count {
    std::int64_t deaths = 0;
    std::int64_t censored = 0;
  };

  void Add(std::int64_t milliseconds, bool died);
  void Merge(const SurvivalTable& other);

  const std::map<std::int64_t, Count>& counts() const { return counts_; }
  std::int64_t deaths() const { return deaths_; }
  std::int64_t censored() const { return censored_; }
  std::int64_t lives() const { return deaths_ + censored_; }
  // The longest life seen, in seconds; 0 when there is none.
  double longest() const;

private:
  std::map<std::int64_t, Count> counts_;
  std::int64_t deaths_ = 0, censored_ = 0;
};

// One step of the Kaplan–Meier curve: at `seconds`, `deaths` of the `atRisk`
// lives still going died, and the chance to live past it is `survival`, with
// its pointwise 95% band (Greenwood's variance on the log-log scale).
struct SurvivalStep {
  double seconds = 0;
  std::int64_t atRisk = 0;
  std::int64_t deaths = 0;
  std::int64_t censored = 0;
  double survival = 1;
  double low = 1;
  double high = 1;
};

// The curve: a step at every length a life ended at. A life censored at the
// length of a death is taken to have lived past that death.
std::vector<SurvivalStep> KaplanMeier(const SurvivalTable& table);

// The median life: the first length at which the curve is at or below one
// half. `reached` is false when it stays above ("over `over` s"). The 95%
// interval is where the band crosses one half: `low` where its lower edge
// does, `high` where its upper edge does; `highOpen` when that never happens.
struct MedianSurvival {
  bool reached = false;
  double seconds = 0;
  double over = 0;  // the longest life seen, for "over N s"
  bool lowOpen = true;
  double low = 0;
  bool highOpen = true;
  double high = 0;
};
MedianSurvival Median(const SurvivalTable& table);

// The log-rank test of two tables: observed and expected deaths of `b`
// under "the same survival", and the chi-square with one degree of freedom.
struct LogRank {
  double observed = 0;
  double expected = 0;
  double chiSquare = 0;
  double p = 1;
};
LogRank LogRankTest(const SurvivalTable& a, const SurvivalTable& b);

// The difference of two medians (b - a) with a normal 95% interval from the
// width of each median's own interval, and the log-rank p-value. The bounds
// are NaN when a median or an edge of its interval is not reached.
Difference MedianDifference(const SurvivalTable& a, const SurvivalTable& b);

}  // namespace gloamrest::app
