/*
 * Checks what a study is asked to run and what a merge is given to join. CheckGrid refuses values
 * out of range, sorts the lists in place and fills in the variants. JoinTables sorts the matches
 * and lives in place, then builds one tally while checking that the match, life and minute tables
 * describe the same matches. The first problem found ends either one with a CommandError of exit
 * code 2.
 */
#include "app/StudyRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "app/Command.h"

namespace gloamrest::app {
namespace {

namespace fs = std::filesystem;

// Lists in the order outputs give them, each value once.
template <class T, class Order>
void Canonical(std::vector<T>& values, const char* option, Order order) {
  // Sorting puts equal values side by side, so comparing neighbours finds repeats, provided the
  // order ranks different values differently. Skills 0.5, 0.2, 0.5 become 0.2, 0.5, 0.5 and are
  // refused at i = 2.
  std::stable_sort(values.begin(), values.end(), [&](const T& a, const T& b) { return order(a) < order(b); });
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i] == values[i - 1])
      throw CommandError(fmt::format("{} names {} twice; give each once", option, values[i]), 2);
}

// "NAME=SCENEDIR", in the order given; the built-in scenes (or --scenes) are
// the first variant, `base`, unless a variant of that name takes its place.
std::vector<StudyVariant> ParseVariants(const std::vector<std::string>& given) {
  std::vector<StudyVariant> variants{StudyVariant{}};
  for (const std::string& text : given) {
    // Splits at the first '=', so the folder may contain more of them. Without one, substr takes
    // the whole text as the name, and the check below refuses it.
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    if (equals == std::string::npos || !IsVariantName(name))
      throw CommandError("--variant must be NAME=SCENEDIR with a NAME of letters, digits, '-', '_' or '.', not '" +
                             text + "'",
                         2);
    const std::string dir = text.substr(equals + 1);
    // With an error code, a path that cannot be examined counts as no scene folder instead of
    // throwing a filesystem error.
    std::error_code ignored;
    if (dir.empty() || !fs::is_regular_file(fs::path(dir) / "build.json", ignored))
      throw CommandError("--variant " + name + ": '" + dir + "' is not a scene folder (it has no build.json); name "
                             "a folder like the built-in scenes/",
                         2);
    // Only the first `base` fills the built-in entry. A second finds the folder set, falls through
    // to the loop and is refused as a repeat.
    if (name == "base" && !variants.front().sceneDir) {
      variants.front().sceneDir = dir;
      continue;
    }
    for (const StudyVariant& v : variants)
      if (v.name == name) throw CommandError("--variant " + name + " is given twice; give each name once", 2);
    variants.push_back({name, dir});
  }
  return variants;
}

}  // namespace

// hardware_concurrency may give 0 when the count is unknown; at least 1 keeps the job limit above
// zero.
unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string Describe(const CellKey& c, std::uint32_t seed) {
  return fmt::format("{} {} {} skill {} seed {}", c.variant, c.level, c.mode, c.skill, seed);
}


void CheckGrid(StudyGrid& grid, const std::vector<std::string>& variants, unsigned jobs) {
  // Written as a negation so that NaN, which fails every comparison, is refused too. This must
  // come before the sort, whose order a NaN would break.
  for (double skill : grid.skills)
    if (!(skill >= 0 && skill <= 1)) throw CommandError("--skills must each be between 0 and 1", 2);
  if (!(grid.seconds > 0) || grid.seconds > 24 * 3600)
    throw CommandError("--seconds must be more than 0 and at most a day of game time", 2);
  const unsigned cores = Cores();
  if (jobs > kJobsPerCore * cores)
    throw CommandError(fmt::format("--jobs {} is more than {} threads ({} per core on this machine's {}); give at "
                                   "most {}",
                                   jobs, kJobsPerCore * cores, kJobsPerCore, cores, kJobsPerCore * cores),
                       2);
  Canonical(grid.levels, "--levels", LevelOrder);
  Canonical(grid.modes, "--modes", ModeOrder);
  Canonical(grid.skills, "--skills", [](double s) { return s; });
  grid.variants = ParseVariants(variants);
}

StudyTally JoinTables(std::vector<StudyRow>& rows, std::vector<LifeRow>& lives,
                      const std::vector<std::pair<CellKey, std::pair<std::size_t, MinuteCounts>>>& minutes) {
  auto rowKey = [](const StudyRow& r) { return std::tie(r.cell, r.seed); };
  std::stable_sort(rows.begin(), rows.end(), [&](const StudyRow& a, const StudyRow& b) { return rowKey(a) < rowKey(b); });
  // After the sort a neighbour can only be greater or equal, so "not less" means the same cell and
  // seed.
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (!(rowKey(rows[i - 1]) < rowKey(rows[i])))
      throw CommandError(fmt::format("the match {} is in the files twice; give each slice once",
                                     Describe(rows[i].cell, rows[i].seed)),
                         2);
  std::stable_sort(lives.begin(), lives.end(), [](const LifeRow& a, const LifeRow& b) {
    return std::tie(a.cell, a.seed, a.life) < std::tie(b.cell, b.seed, b.life);
  });

  // The lives must be exactly the lives of the matches: numbered from 1, as many as each match counts.
  StudyTally tally;
  // One cursor moves through the sorted lives in step with the sorted matches. Matches with 2 and
  // 1 lives expect the numbers 1, 2, 1; a repeated life 1 stands where 2 is due and is reported as
  // life 2 missing. A match with no lives moves nothing.
  std::size_t l = 0;
  for (const StudyRow& r : rows) {
    tally.Cell(r.cell).Add(r);
    for (int number = 1; number <= r.lives; ++number, ++l) {
      if (l >= lives.size() || !(lives[l].cell == r.cell) || lives[l].seed != r.seed || lives[l].life != number)
        throw CommandError(fmt::format("the lives of the match {} are not all in the lives files (life {} is "
                                       "missing); give each slice's --lives-csv file once",
                                       Describe(r.cell, r.seed), number),
                           2);
      tally.Cell(r.cell).Add(lives[l]);
    }
  }
  // Lives left over after the last match belong to no match or exceed its count.
  if (l < lives.size())
    throw CommandError(fmt::format("the lives files hold life {} of {}, which no match file holds or counts; give "
                                   "the match files of the same slices",
                                   lives[l].life, Describe(lives[l].cell, lives[l].seed)),
                       2);
  // Gathered apart from the main tally, so that a cell's minutes are copied in only once its
  // totals have been compared.
  StudyTally fromMinutes;
  for (const auto& [key, minute] : minutes) fromMinutes.Cell(key).Add(minute.first, minute.second);
  for (auto& [key, cell] : tally.cells) {
    const auto it = fromMinutes.cells.find(key);
    std::int64_t deaths = 0, kills = 0;
    if (it != fromMinutes.cells.end())
      for (const MinuteCounts& m : it->second.minutes) deaths += m.deaths, kills += m.kills;
    // The order of the tests matters: the iterator and minutes[0] are used only once known to
    // exist. Minute 0 must count every match of the cell, and the deaths and kills over all
    // minutes must equal those from the lives and matches.
    const bool agree = it != fromMinutes.cells.end() && !it->second.minutes.empty() &&
                       it->second.minutes[0].matches == cell.matches && deaths == cell.survival.deaths() &&
                       kills == static_cast<std::int64_t>(cell.kills.sum);
    if (!agree)
      throw CommandError(fmt::format("the minutes files do not hold the matches of {} {} {} skill {} exactly once; "
                                     "give each slice's --minutes-csv file once",
                                     key.variant, key.level, key.mode, key.skill),
                         2);
    cell.minutes = it->second.minutes;
  }
  // Every cell of the tally has been found among the minutes by now, so a different size can only
  // mean extra cells there.
  if (fromMinutes.cells.size() != tally.cells.size())
    throw CommandError("the minutes files hold cells no match file holds; give the files of the same slices", 2);

  return tally;
}

}  // namespace gloamrest::app
