/*
 * Plans and runs a study, the same matches over a grid of variants, levels, modes, skills and
 * seeds, and joins partial results into one. StudyPlan checks and sorts the options once, and then
 * each index from 0 to size() stands for one fixed match, which lets separate runs take slices.
 * Run spreads a slice over threads and merges their tallies. JoinStudyParts takes slices from
 * memory and MergeStudyFiles from CSV files, and both leave the checking of completeness to
 * JoinTables. StudyFigures carries the resulting tally and the plot drawn from it.
 */
#include <gloamrest/tools/Study.h>
#include <gloamrest/tools/ToolError.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/MatchSummary.h"
#include "app/Study.h"
#include "app/StudyOutput.h"
#include "app/StudyPlot.h"
#include "app/StudyRules.h"
#include "app/ToolErrors.h"
#include "platform/services/InputFile.h"

namespace gloamrest::tools {

struct StudyFigures::Impl {
  app::StudyTally tally;
  std::optional<std::string> plotFile;  // once drawn, the summaries name it
  std::vector<std::string> plotSeries;
};

namespace detail {
// Reaches the tally behind impl_, so FiguresOf can fill figures that were made empty.
struct FiguresAccess {
  static app::StudyTally& Tally(StudyFigures& figures) { return figures.impl_->tally; }
};
}  // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::Translated;

// A match CSV holds about 100 bytes a match: this is some 2 million matches.
constexpr std::size_t kStudyCsvLimit = 256u * 1024 * 1024;

StudyFigures FiguresOf(app::StudyTally tally) {
  StudyFigures figures;
  detail::FiguresAccess::Tally(figures) = std::move(tally);
  return figures;
}

}  // namespace

StudyFigures::StudyFigures() : impl_(std::make_unique<Impl>()) {}
StudyFigures::~StudyFigures() = default;
// Copies the figures themselves, so drawing a plot from the copy does not change what the
// original's summaries name.
StudyFigures::StudyFigures(const StudyFigures& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
StudyFigures& StudyFigures::operator=(const StudyFigures& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}
// The source gets a new empty Impl instead of null, because the methods use impl_ without a check.
// This allocates, so a move can throw.
StudyFigures::StudyFigures(StudyFigures&& other) : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
StudyFigures& StudyFigures::operator=(StudyFigures&& other) {
  // The other object takes over this one's old figures, and neither is left without an Impl.
  std::swap(impl_, other.impl_);
  return *this;
}

std::int64_t StudyFigures::matches() const { return impl_->tally.matches(); }
std::string StudyFigures::MinutesCsv() const { return app::MinutesCsv(impl_->tally); }

std::string StudyFigures::SummaryJson() const {
  nlohmann::ordered_json out = app::StudyJson(impl_->tally);
  if (impl_->plotFile) out["plot"] = {{"file", *impl_->plotFile}, {"series", impl_->plotSeries}};
  return out.dump();
}

std::string StudyFigures::SummaryText() const {
  std::string text = app::StudyTable(impl_->tally);
  if (impl_->plotFile)
    text += fmt::format("Plot: {} series drawn to {}.\n", impl_->plotSeries.size(), *impl_->plotFile);
  return text;
}

std::vector<std::string> StudyFigures::Draw(const std::string& file) {
  // If the drawing throws, neither field is set, so the summaries still name the last plot that
  // was drawn.
  impl_->plotSeries = Translated(ToolError::Kind::BadInput, [&] { return app::DrawStudy(impl_->tally, file); });
  impl_->plotFile = file;
  return impl_->plotSeries;
}

std::vector<std::uint32_t> ParseStudySeeds(const std::string& text) {
  std::uint32_t first = 0, last = 0;
  if (!app::ParseSeeds(text, first, last))
    throw ToolError("--seeds must be A..B (A <= B) or one seed, not '" + text + "'", ToolError::Kind::BadOption);
  // Counted in 64 bits: the range 0..4294967295 has 4294967296 seeds, which would wrap to 0 in 32
  // bits and pass the check.
  if (static_cast<std::uint64_t>(last) - first + 1 > app::kMaxSeeds)
    throw ToolError(fmt::format("--seeds {} is more than {} seeds; run a shorter range, or split the study in "
                                "ranges and join their CSVs with study merge",
                                text, app::kMaxSeeds),
                    ToolError::Kind::BadOption);
  std::vector<std::uint32_t> seeds;
  // The wider counter lets the loop end when `last` is the largest 32-bit value; a 32-bit one
  // would wrap to 0 and go on.
  for (std::uint64_t s = first; s <= last; ++s) seeds.push_back(static_cast<std::uint32_t>(s));
  return seeds;
}

struct StudyPlan::Impl {
  StudyOptions options;
  // The cells, one seed each: a match is a cell's index times the seeds plus the seed's.
  app::StudyGrid grid;
  std::vector<app::AppContext> contexts;  // a variant's each

  // With seeds 5, 7 and 9, index 7 is cell 7 / 3 = 2 and seed number 7 % 3 = 1, so seed 7. The
  // seeds of one cell are therefore neighbours.
  app::StudyGrid::Match At(std::size_t index) const {
    app::StudyGrid::Match m = grid.At(index / options.seeds.size());
    m.setup.seed = options.seeds[index % options.seeds.size()];
    return m;
  }
};

StudyPlan::StudyPlan(StudyOptions options) : impl_(std::make_unique<Impl>()) {
  // Refers into `options`, which is moved into the plan at the end, so it must not be used after
  // that.
  std::vector<std::uint32_t>& seeds = options.seeds;
  if (seeds.empty()) throw ToolError("--seeds names no seed; give at least one", ToolError::Kind::BadOption);
  if (seeds.size() > app::kMaxSeeds)
    throw ToolError(fmt::format("--seeds {} is more than {} seeds; run fewer", seeds.size(), app::kMaxSeeds),
                    ToolError::Kind::BadOption);
  // Sorting brings equal seeds together for the check below and makes the plan's order independent
  // of the order they were given in.
  std::sort(seeds.begin(), seeds.end());
  for (std::size_t i = 1; i < seeds.size(); ++i)
    if (seeds[i] == seeds[i - 1])
      throw ToolError(fmt::format("--seeds names {} twice; give each once", seeds[i]), ToolError::Kind::BadOption);
  if (options.sceneDir && options.sceneDir->empty())
    throw ToolError("the scenes were given an empty path; name a scene folder with build.json, or leave them out",
                    ToolError::Kind::BadOption);
  if (options.settingsFile && options.settingsFile->empty())
    throw ToolError("the settings file was given an empty path; name a settings file, or leave it out",
                    ToolError::Kind::BadOption);
  app::StudyGrid& grid = impl_->grid;
  grid.levels = options.levels;
  grid.modes = options.modes;
  grid.skills = options.skills;
  grid.seconds = options.seconds;
  // One seed per cell makes the grid's size the number of cells. At() puts in the real seed, which
  // may come from a list with gaps.
  grid.firstSeed = grid.lastSeed = seeds.front();
  // Each level is tried with the rest of the setup at its defaults, so a problem found here is the
  // level's own.
  for (const std::string& level : grid.levels)
    if (!app::CheckSetup({.level = level}).empty())
      throw ToolError(app::CheckSetup({.level = level}), ToolError::Kind::BadOption);
  for (const std::string& mode : grid.modes)
    if (!app::CheckSetup({.mode = mode}).empty())
      throw ToolError(app::CheckSetup({.mode = mode}), ToolError::Kind::BadOption);
  if (grid.levels.empty() || grid.modes.empty() || grid.skills.empty())
    throw ToolError("a study needs at least one level, one mode and one skill", ToolError::Kind::BadOption);
  // Sorts the grid's lists and fills its variants, so it has to come before the contexts are made
  // from them.
  Translated(ToolError::Kind::BadOption, [&] { app::CheckGrid(grid, options.variants, options.jobs); });
  // Each match on a throw-away profile, so it depends only on its options; each variant on its own scenes.
  for (const app::StudyVariant& v : grid.variants) {
    // Added in the order of the grid's variants, because Run finds a match's context by its
    // variant index.
    app::AppContext& context = impl_->contexts.emplace_back();
    context.fresh = true;
    // A variant's own scenes win over the ones given for the whole study.
    context.sceneDir = v.sceneDir ? v.sceneDir : options.sceneDir;
    context.settingsFile = options.settingsFile;
    context.verbose = options.verbose;
  }
  impl_->options = std::move(options);
}

StudyPlan::~StudyPlan() = default;

std::size_t StudyPlan::size() const { return impl_->grid.size() * impl_->options.seeds.size(); }
std::size_t StudyPlan::seedsPerCell() const { return impl_->options.seeds.size(); }

StudyPart StudyPlan::Run(std::size_t begin, std::size_t end, unsigned jobs) const {
  // Stricter than the other overload, which cuts an end past the study back to its size; here the
  // caller named an exact range and gets an error.
  if (begin > end || end > size())
    throw ToolError(fmt::format("the matches {}..{} are not in the study's 0..{}", begin, end, size()),
                    ToolError::Kind::BadOption);
  StudyRun run;
  run.begin = begin;
  run.end = end;
  run.jobs = jobs;
  return Run(run).part;
}

StudyRunOutput StudyPlan::Run(const StudyRun& run) const {
  const std::size_t end = std::min(run.end, size());
  if (run.begin > end)
    throw ToolError(run.begin > size() ? fmt::format("a run from match {} starts past the study's 0..{}", run.begin,
                                                     size())
                                       : fmt::format("the matches {}..{} are not in the study's 0..{}", run.begin,
                                                     run.end, size()),
                    ToolError::Kind::BadOption);
  if (run.stride == 0) throw ToolError("a run's stride must be at least 1", ToolError::Kind::BadOption);
  // Rounded up, so a last short step still counts: 2 to 10 with stride 3 gives (8 + 2) / 3 = 3
  // matches, namely 2, 5 and 8. An empty range gives 0.
  const std::size_t count = (end - run.begin + run.stride - 1) / run.stride;
  // The run's own number comes first, then the plan's, then one thread per core; 0 means not
  // given.
  const unsigned asked = run.jobs ? run.jobs : impl_->options.jobs ? impl_->options.jobs : app::Cores();
  // No more threads than matches, but one even for an empty run, which then finds nothing to do.
  const unsigned threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(asked, count)));

  // Each match writes only its own slot, so the threads need no lock and the lines end up in match
  // order. With a row callback the slots are not used.
  std::vector<std::string> matchLines(run.rows ? 0 : count), lifeLines(run.rows ? 0 : count);
  std::vector<app::StudyTally> tallies(threads);  // sums of whole numbers: joined in any order alike
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  // The rows go out in the order of their matches, whichever thread ran them.
  std::mutex rowsLock;
  std::map<std::size_t, StudyRows> pending;
  std::size_t nextRow = 0;
  std::mutex progressLock;
  std::size_t done = 0;

  auto runMatch = [&](std::size_t thread, std::size_t i) {
    // `i` counts within this run and `index` within the whole plan.
    const std::size_t index = run.begin + i * run.stride;
    const app::StudyGrid::Match match = impl_->At(index);
    app::MatchHooks hooks;
    hooks.keepEvents = true;  // the kills by minute come from the events
    const app::MatchResult result = app::RunMatch(impl_->contexts[match.cell.variantIndex], match.setup, hooks);
    const app::MatchRecord record = app::RecordMatch(result, match.cell);
    if (run.eventsDir) {
      std::string text;
      for (const app::MatchEvent& e : result.events) text += app::EventLine(e) + "\n";
      app::WriteStudyFile((fs::path(*run.eventsDir) / fmt::format("{}-{}-{}-{}-{}.jsonl", match.cell.variant,
                                                                  match.cell.level, match.cell.mode,
                                                                  match.cell.skill, match.setup.seed))
                              .string(),
                          text);
    }
    // Each thread adds to its own tally, so no lock is needed until they are merged after the
    // join.
    tallies[thread].Add(record);
    std::string lives;
    for (const app::LifeRow& life : record.lives) lives += app::CsvLine(life);
    if (!run.rows) {
      matchLines[i] = app::CsvLine(record.row);
      lifeLines[i] = std::move(lives);
      return;
    }
    // The callback runs under this lock, so its calls never overlap, and a slow one holds up other
    // threads that have rows to hand over.
    std::lock_guard lock(rowsLock);
    pending[i] = {index, app::CsvLine(record.row), std::move(lives)};
    // If match 2 ends first it waits in `pending`; match 0 goes out at once, and match 1 then
    // releases both itself and 2. A match that failed leaves a gap, and the rows after it are not
    // handed out.
    for (auto it = pending.begin(); it != pending.end() && it->first == nextRow; it = pending.erase(it), ++nextRow)
      run.rows(it->second);
  };
  // No thread starts a match before every thread is up: when one cannot start, the others end
  // before they have allocated anything, so a shortage of memory is reported, never fatal.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool gateOpen = false;
  auto work = [&](std::size_t thread) {
    {
      std::unique_lock lock(gateLock);
      // The condition covers a thread that arrives after the gate has opened, which would
      // otherwise wait for a signal already given.
      gateOpened.wait(lock, [&] { return gateOpen; });
    }
    // The counter gives each position to one thread only. After a failure no new match is taken,
    // while those already running go on to their end.
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        runMatch(thread, i);
      } catch (...) {
        // Several matches can fail at about the same time; the first one to get here is the one
        // reported.
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
      if (run.progress) {
        // Counting and calling under one lock makes the numbers arrive in rising order. A failed
        // match counts as done too.
        std::lock_guard lock(progressLock);
        run.progress({++done, count, threads});
      }
    }
  };

  std::string notStarted;
  if (threads == 1) {
    // Opened beforehand, since no other thread exists to open it while this one waits.
    gateOpen = true;
    work(0);  // on the calling thread: a build without threads runs studies too
  } else {
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
      try {
        pool.emplace_back(work, t);
      } catch (const std::system_error& e) {
        // The started ones see the failure at the gate and are joined below.
        notStarted = fmt::format("could not start thread {} of {} ({}); give fewer --jobs", t + 1, threads, e.what());
        // Set while the gate is still shut, so the threads already started leave their loop
        // without taking a match.
        failed = true;
        break;
      }
    }
    {
      std::lock_guard lock(gateLock);
      // Opened even when a thread could not start, because the join below would otherwise wait
      // forever.
      gateOpen = true;
    }
    gateOpened.notify_all();
    // From here on no thread uses the locals, so the tallies and lines can be read without locks.
    for (std::thread& t : pool) t.join();
  }
  // Checked first, since a run that lacked a thread has played no match.
  if (!notStarted.empty()) throw ToolError(notStarted, ToolError::Kind::Refused);
  // Thrown again on the calling thread, where Translated can turn it into a ToolError. Kinds it
  // does not know pass through as they are.
  if (failure) Translated(ToolError::Kind::BadInput, [&] { std::rethrow_exception(failure); });

  app::StudyTally tally;
  for (const app::StudyTally& t : tallies) tally.Merge(t);
  StudyRunOutput out;
  // Empty when the rows went to the callback; the part then carries only the minutes.
  for (const std::string& line : matchLines) out.part.matchLines += line;
  for (const std::string& lines : lifeLines) out.part.lifeLines += lines;
  out.part.minutesCsv = app::MinutesCsv(tally);
  // Moves the tally away, so the minutes above have to be written first.
  out.figures = FiguresOf(std::move(tally));
  out.threads = threads;
  return out;
}

// Puts the parts' rows under one header and reads the text back with the reader used for files, so
// the parts get the same checks as CSVs from disk.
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
      // Parts are numbered from 1 in the messages.
      app::StudyCsv slice = app::ReadStudyCsv(parts[i].minutesCsv, fmt::format("the minutes of part {}", i + 1));
      minutes.insert(minutes.end(), slice.minutes.begin(), slice.minutes.end());
    }
    if (matches.rows.empty()) throw app::CommandError("the parts hold no match; give the parts of a study", 2);
    // Sorts the match rows in place, which the comparison below depends on.
    const app::StudyTally tally = app::JoinTables(matches.rows, lives.lives, minutes);
    // The parts came in the order of their matches when the joined rows read back as they were written.
    std::string sorted = std::string(app::kMatchCsvHeader) + "\n";
    for (const app::StudyRow& r : matches.rows) sorted += app::CsvLine(r);
    // Parts with seeds 4..6 and then 1..3 would sort into a different text and are refused. The
    // tables are returned as joined, so they have to be in order already.
    if (sorted != out.matchesCsv)
      throw app::CommandError("the parts are not in the order of their matches; give them in plan order", 2);
    out.minutesCsv = app::MinutesCsv(tally);
    out.summaryJson = app::StudyJson(tally).dump();
    out.summaryText = app::StudyTable(tally);
    return out;
  });
}

// Unlike JoinStudyParts this takes the files in any order, because the tables are written again
// from the sorted rows.
StudyMerge MergeStudyFiles(const std::vector<std::string>& files) {
  return Translated(ToolError::Kind::BadInput, [&] {
    std::vector<app::StudyRow> rows;
    std::vector<app::LifeRow> lives;
    std::vector<std::pair<app::CellKey, std::pair<std::size_t, app::MinuteCounts>>> minutes;
    bool anyLives = false, anyMinutes = false;
    std::map<std::string, int> indexOf;
    std::map<int, std::string> nameOf;
    // Keeps the first pairing of each variant name and its place, in both directions. If one file
    // has "a" at 0 and another has "b" at 0, the place gives it away; "a" at both 0 and 1 is
    // caught by the name.
    auto variant = [&](const app::CellKey& c, const std::string& file) {
      const auto [byName, newName] = indexOf.emplace(c.variant, c.variantIndex);
      const auto [byIndex, newIndex] = nameOf.emplace(c.variantIndex, c.variant);
      if (byName->second != c.variantIndex || byIndex->second != c.variant)
        throw app::CommandError(fmt::format("'{}' gives variant {} the place {}, where another file has {} there; "
                                            "join slices of one study",
                                            file, c.variant, c.variantIndex, byIndex->second),
                                2);
    };
    for (const std::string& file : files) {
      // The size limit holds for each file, not for their sum.
      const gloam::InputFile read = gloam::ReadInputFile(file, kStudyCsvLimit);
      if (!read.ok())
        throw app::CommandError("cannot read '" + file + "': it " + read.problem + "; give the CSV files study wrote",
                                2);
      app::StudyCsv slice = app::ReadStudyCsv(read.text, file);
      for (const app::StudyRow& r : slice.rows) variant(r.cell, file);
      for (const app::LifeRow& l : slice.lives) variant(l.cell, file);
      for (const auto& m : slice.minutes) variant(m.first, file);
      // A file's kind is told by the header it starts with, so a table that has a header and no
      // rows still counts as given.
      anyLives |= read.text.rfind(app::kLivesCsvHeader, 0) == 0;
      anyMinutes |= read.text.rfind(app::kMinutesCsvHeader, 0) == 0;
      rows.insert(rows.end(), std::make_move_iterator(slice.rows.begin()), std::make_move_iterator(slice.rows.end()));
      lives.insert(lives.end(), std::make_move_iterator(slice.lives.begin()),
                   std::make_move_iterator(slice.lives.end()));
      minutes.insert(minutes.end(), slice.minutes.begin(), slice.minutes.end());
    }
    // Match rows must be there, while for lives and minutes the header is enough at this point.
    if (rows.empty() || !anyLives || !anyMinutes)
      throw app::CommandError("study merge needs each slice's three files: the --csv, --lives-csv and --minutes-csv "
                              "that study wrote; give them all",
                              2);
    StudyMerge out;
    // Has to run before the CSVs are written from these same vectors.
    out.figures = FiguresOf(app::JoinTables(rows, lives, minutes));  // sorts the rows into the study's order
    out.matchesCsv = std::string(app::kMatchCsvHeader) + "\n";
    for (const app::StudyRow& r : rows) out.matchesCsv += app::CsvLine(r);
    out.livesCsv = std::string(app::kLivesCsvHeader) + "\n";
    for (const app::LifeRow& life : lives) out.livesCsv += app::CsvLine(life);
    return out;
  });
}

}  // namespace gloamrest::tools
