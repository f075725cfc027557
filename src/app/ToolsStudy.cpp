#include <gloamrest/tools/Study.h>
#include <gloamrest/tools/ToolError.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include "app/Command.h"
#include "app/Study.h"
#include "app/StudyRules.h"

namespace gloamrest::tools {
namespace {

// The command line's sentences keep their kind across the seam.
template <class Fn>
auto Translated(ToolError::Kind inputKind, Fn&& fn) {
  try {
    return fn();
  } catch (const app::CommandError& e) {
    throw ToolError(e.what(), e.exitCode == app::kExitBadInput ? inputKind : ToolError::Kind::Refused);
  } catch (const gloam::SceneLoadError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  } catch (const gloam::SettingsError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  } catch (const gloam::StoreError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  }
}

}  // namespace

std::vector<std::uint32_t> ParseStudySeeds(const std::string& text) {
  std::uint32_t first = 0, last = 0;
  if (!app::ParseSeeds(text, first, last))
    throw ToolError("--seeds must be A..B (A <= B) or one seed, not '" + text + "'", ToolError::Kind::BadOption);
  if (static_cast<std::uint64_t>(last) - first + 1 > app::kMaxSeeds)
    throw ToolError(fmt::format("--seeds {} is more than {} seeds; run a shorter range, or split the study in "
                                "ranges and join their CSVs with study merge",
                                text, app::kMaxSeeds),
                    ToolError::Kind::BadOption);
  std::vector<std::uint32_t> seeds;
  for (std::uint64_t s = first; s <= last; ++s) seeds.push_back(static_cast<std::uint32_t>(s));
  return seeds;
}

struct StudyPlan::Impl {
  StudyOptions options;
  // The cells, one seed each: a match is a cell's index times the seeds plus the seed's.
  app::StudyGrid grid;
  std::vector<app::AppContext> contexts;  // a variant's each

  app::StudyGrid::Match At(std::size_t index) const {
    app::StudyGrid::Match m = grid.At(index / options.seeds.size());
    m.setup.seed = options.seeds[index % options.seeds.size()];
    return m;
  }
};

StudyPlan::StudyPlan(StudyOptions options) : impl_(std::make_unique<Impl>()) {
  std::vector<std::uint32_t>& seeds = options.seeds;
  if (seeds.empty()) throw ToolError("--seeds names no seed; give at least one", ToolError::Kind::BadOption);
  if (seeds.size() > app::kMaxSeeds)
    throw ToolError(fmt::format("--seeds {} is more than {} seeds; run fewer", seeds.size(), app::kMaxSeeds),
                    ToolError::Kind::BadOption);
  std::sort(seeds.begin(), seeds.end());
  for (std::size_t i = 1; i < seeds.size(); ++i)
    if (seeds[i] == seeds[i - 1])
      throw ToolError(fmt::format("--seeds names {} twice; give each once", seeds[i]), ToolError::Kind::BadOption);
  if (options.sceneDir && options.sceneDir->empty())
    throw ToolError("the scenes were given an empty path; name a scene folder with build.json, or leave them out",
                    ToolError::Kind::BadOption);
  app::StudyGrid& grid = impl_->grid;
  grid.levels = options.levels;
  grid.modes = options.modes;
  grid.skills = options.skills;
  grid.seconds = options.seconds;
  grid.firstSeed = grid.lastSeed = seeds.front();
  for (const std::string& level : grid.levels)
    if (!app::CheckSetup({.level = level}).empty())
      throw ToolError(app::CheckSetup({.level = level}), ToolError::Kind::BadOption);
  for (const std::string& mode : grid.modes)
    if (!app::CheckSetup({.mode = mode}).empty())
      throw ToolError(app::CheckSetup({.mode = mode}), ToolError::Kind::BadOption);
  if (grid.levels.empty() || grid.modes.empty() || grid.skills.empty())
    throw ToolError("a study needs at least one level, one mode and one skill", ToolError::Kind::BadOption);
  Translated(ToolError::Kind::BadOption, [&] { app::CheckGrid(grid, options.variants, options.jobs); });
  for (const app::StudyVariant& v : grid.variants) {
    app::AppContext& context = impl_->contexts.emplace_back();
    context.fresh = true;
    context.sceneDir = v.sceneDir ? v.sceneDir : options.sceneDir;
  }
  impl_->options = std::move(options);
}

StudyPlan::~StudyPlan() = default;

std::size_t StudyPlan::size() const { return impl_->grid.size() * impl_->options.seeds.size(); }
std::size_t StudyPlan::seedsPerCell() const { return impl_->options.seeds.size(); }

StudyPart StudyPlan::Run(std::size_t begin, std::size_t end, unsigned jobs) const {
  if (begin > end || end > size())
    throw ToolError(fmt::format("the matches {}..{} are not in the study's 0..{}", begin, end, size()),
                    ToolError::Kind::BadOption);
  const std::size_t count = end - begin;
  const std::size_t threads =
      std::max<std::size_t>(1, std::min<std::size_t>(jobs ? jobs : impl_->options.jobs ? impl_->options.jobs
                                                                                         : app::Cores(),
                                                     count));
  std::vector<std::string> matchLines(count), lifeLines(count);
  std::vector<app::StudyTally> tallies(threads);  // sums of whole numbers: joined in any order alike
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&](std::size_t thread) {
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        const app::StudyGrid::Match match = impl_->At(begin + i);
        app::MatchHooks hooks;
        hooks.keepEvents = true;  // the kills by minute come from the events
        const app::MatchResult result = app::RunMatch(impl_->contexts[match.cell.variantIndex], match.setup, hooks);
        const app::MatchRecord record = app::RecordMatch(result, match.cell);
        tallies[thread].Add(record);
        matchLines[i] = app::CsvLine(record.row);
        for (const app::LifeRow& life : record.lives) lifeLines[i] += app::CsvLine(life);
      } catch (...) {
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  std::string notStarted;
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      pool.emplace_back(work, t);
    } catch (const std::system_error& e) {
      notStarted = fmt::format("could not start thread {} of {} ({}); give fewer jobs", t + 1, threads, e.what());
      failed = true;
      break;
    }
  }
  for (std::thread& t : pool) t.join();
  if (!notStarted.empty()) throw ToolError(notStarted, ToolError::Kind::Refused);
  if (failure) Translated(ToolError::Kind::BadInput, [&] { std::rethrow_exception(failure); });

  app::StudyTally tally;
  for (const app::StudyTally& t : tallies) tally.Merge(t);
  StudyPart part;
  for (const std::string& line : matchLines) part.matchLines += line;
  for (const std::string& lines : lifeLines) part.lifeLines += lines;
  part.minutesCsv = app::MinutesCsv(tally);
  return part;
}

StudyTables JoinStudyParts(const std::vector<StudyPart>& parts) {
  return Translated(ToolError::Kind::BadInput, [&] {
    StudyTables out;
    out.matchesCsv = std::string(app::kMatchCsvHeader) + "\n";
    out.livesCsv = std::string(app::kLivesCsvHeader) + "\n";
    for (const StudyPart& p : parts) out.matchesCsv += p.matchLines, out.livesCsv += p.lifeLines;
    app::StudyCsv matches = app::ReadStudyCsv(out.matchesCsv, "the study's match rows");
    app::StudyCsv lives = app::ReadStudyCsv(out.livesCsv, "the study's life rows");
    std::vector<std::pair<app::CellKey, std::pair<std::size_t, app::MinuteCounts>>> minutes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      app::StudyCsv slice = app::ReadStudyCsv(parts[i].minutesCsv, fmt::format("the minutes of part {}", i + 1));
      minutes.insert(minutes.end(), slice.minutes.begin(), slice.minutes.end());
    }
    if (matches.rows.empty()) throw app::CommandError("the parts hold no match; give the parts of a study", 2);
    const app::StudyTally tally = app::JoinTables(matches.rows, lives.lives, minutes);
    // The parts came in the order of their matches when the joined rows read back as they were written.
    std::string sorted = std::string(app::kMatchCsvHeader) + "\n";
    for (const app::StudyRow& r : matches.rows) sorted += app::CsvLine(r);
    if (sorted != out.matchesCsv)
      throw app::CommandError("the parts are not in the order of their matches; give them in plan order", 2);
    out.minutesCsv = app::MinutesCsv(tally);
    out.summaryJson = app::StudyJson(tally).dump();
    out.summaryText = app::StudyTable(tally);
    return out;
  });
}

}  // namespace gloamrest::tools
