#include "app/StudyCommand.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <condition_variable>
#include <thread>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/MatchSummary.h"
#include "app/Study.h"
#include "app/StudyOutput.h"
#include "app/StudyRules.h"
#include "app/StudyPlot.h"
#include "platform/services/InputFile.h"

namespace gloamrest::app {
namespace {

namespace fs = std::filesystem;

// A match CSV holds about 100 bytes a match: this is some 2 million matches.
constexpr std::size_t kStudyCsvLimit = 256u * 1024 * 1024;

struct StudyOptions {
  StudyGrid grid;
  std::string seeds = "1";
  unsigned jobs = 0;  // 0: the cores
  std::vector<std::string> variants;
  std::string csvFile, livesFile, minutesFile, eventsDir, plotFile;
  std::string shard;
  std::vector<std::string> mergeFiles;
};

struct Shard {
  std::size_t index = 0, count = 1;  // this slice takes the matches whose grid index % count == index
};

bool ParseCount(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// K/N with 1 <= K <= N <= the grid's size: a slice past the grid would be
// empty, and a wrapped count would run the wrong matches.
Shard ParseShard(const std::string& text, std::size_t gridSize) {
  Shard s;
  if (text.empty()) return s;
  const std::size_t slash = text.find('/');
  std::uint64_t k = 0, n = 0;
  const bool parsed = slash != std::string::npos && ParseCount(std::string_view(text).substr(0, slash), k) &&
                      ParseCount(std::string_view(text).substr(slash + 1), n);
  if (!parsed || k == 0 || k > n)
    throw CommandError("--shard must be K/N with 1 <= K <= N (slice K of N), not '" + text + "'", 2);
  if (n > gridSize)
    throw CommandError(fmt::format("--shard {}: the grid has {} match{}, so N may be at most {}", text, gridSize,
                                   gridSize == 1 ? "" : "es", gridSize),
                       2);
  s.index = static_cast<std::size_t>(k - 1);
  s.count = static_cast<std::size_t>(n);
  return s;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every output named, checked before the first match: its kind by its
// extension, that it can be made, and that no two name the same file.
void CheckOutputs(const StudyOptions& o, const AppContext& context) {
  const std::string profile = context.ProfileDir().string();
  std::map<fs::path, std::string> seen;
  auto claim = [&](const std::string& file, const std::string& option) {
    std::error_code ignored;
    const fs::path key = fs::weakly_canonical(fs::absolute(file, ignored), ignored);
    if (const auto it = seen.find(key); it != seen.end())
      throw CommandError(option + " and " + it->second + " both name '" + file + "'; give each its own file", 2);
    seen[key] = option;
  };
  for (const auto& [file, option] : {std::pair{&o.csvFile, "--csv"}, {&o.livesFile, "--lives-csv"},
                                     {&o.minutesFile, "--minutes-csv"}}) {
    if (file->empty()) continue;
    if (!EndsWith(*file, ".csv"))
      throw CommandError(fmt::format("{} writes CSV only; name the file *.csv, not '{}'", option, *file), 2);
    claim(*file, option);
    StudyOutput::CheckWritable(*file, option, profile);
  }
  if (!o.plotFile.empty()) {
    claim(o.plotFile, "--plot");
    CheckPlotFile(o.plotFile);
    StudyOutput::CheckWritable(o.plotFile, "--plot", profile);
  }
  if (!o.eventsDir.empty()) {
    std::error_code error;
    fs::create_directories(o.eventsDir, error);
    if (!fs::is_directory(o.eventsDir))
      throw CommandError("--events-dir '" + o.eventsDir + "' is not a folder that can be made; name a folder", 2);
    StudyOutput::CheckWritable((fs::path(o.eventsDir) / "probe.jsonl").string(), "--events-dir", profile);
  }
}

// Hands each match's rows to the CSVs in grid order, whichever thread ran it.
// Only when CSVs are asked for, once a match: the figures need no lock.
class OrderedRows {
public:
  OrderedRows(StudyOutput* matches, StudyOutput* lives) : matches_(matches), lives_(lives) {}
  bool wanted() const { return matches_ || lives_; }
  void Put(std::size_t index, std::string matchLine, std::string lifeLines) {
    std::lock_guard lock(lock_);
    pending_[index] = {std::move(matchLine), std::move(lifeLines)};
    for (auto it = pending_.begin(); it != pending_.end() && it->first == next_; it = pending_.erase(it), ++next_) {
      if (matches_) matches_->Write(it->second.first);
      if (lives_) lives_->Write(it->second.second);
    }
  }

private:
  StudyOutput* matches_;
  StudyOutput* lives_;
  std::mutex lock_;
  std::map<std::size_t, std::pair<std::string, std::string>> pending_;
  std::size_t next_ = 0;
};

// Minutes CSV, plot and summary of a study's tally, as `study` and `study merge` both give them.
void Report(const AppContext& context, const StudyTally& tally, const StudyOptions& o) {
  if (!o.minutesFile.empty()) WriteStudyFile(o.minutesFile, MinutesCsv(tally));
  std::vector<std::string> series;
  if (!o.plotFile.empty()) series = DrawStudy(tally, o.plotFile);
  if (context.json) {
    nlohmann::ordered_json out = StudyJson(tally);
    if (!o.plotFile.empty()) out["plot"] = {{"file", o.plotFile}, {"series", series}};
    std::cout << out.dump() << "\n";
  } else {
    std::cout << StudyTable(tally);
    if (!o.plotFile.empty()) std::cout << fmt::format("Plot: {} series drawn to {}.\n", series.size(), o.plotFile);
  }
}

void RunStudy(const AppContext& given, StudyOptions o) {
  if (!ParseSeeds(o.seeds, o.grid.firstSeed, o.grid.lastSeed))
    throw CommandError("--seeds must be A..B (A <= B) or one seed, not '" + o.seeds + "'", 2);
  if (static_cast<std::uint64_t>(o.grid.lastSeed) - o.grid.firstSeed + 1 > kMaxSeeds)
    throw CommandError(fmt::format("--seeds {} is more than {} seeds; run a shorter range, or split the study in "
                                   "ranges and join their CSVs with study merge",
                                   o.seeds, kMaxSeeds),
                       2);
  CheckGrid(o.grid, o.variants, o.jobs);
  const unsigned cores = Cores();
  const Shard shard = ParseShard(o.shard, o.grid.size());
  // The slice's matches are counted, not listed: the grid may be large.
  const std::size_t count = o.grid.size() / shard.count + (shard.index < o.grid.size() % shard.count ? 1 : 0);
  CheckOutputs(o, given);

  // Each match on a throw-away profile, so it depends only on its options;
  // each variant on its own scenes.
  std::vector<AppContext> contexts;
  for (const StudyVariant& v : o.grid.variants) {
    AppContext& context = contexts.emplace_back(given);
    context.fresh = true;
    context.profileDir.reset();
    if (v.sceneDir) context.sceneDir = v.sceneDir;
  }

  std::optional<StudyOutput> csv, lives;
  if (!o.csvFile.empty()) (csv.emplace(o.csvFile), csv->Write(std::string(kMatchCsvHeader) + "\n"));
  if (!o.livesFile.empty()) (lives.emplace(o.livesFile), lives->Write(std::string(kLivesCsvHeader) + "\n"));
  OrderedRows rows(csv ? &*csv : nullptr, lives ? &*lives : nullptr);

  const std::size_t jobs = std::max<std::size_t>(1, std::min<std::size_t>(o.jobs ? o.jobs : cores, count));
  // One tally a thread: sums of whole numbers, joined in any order to the same figures.
  std::vector<StudyTally> tallies(jobs);
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  // No thread starts a match before every thread is up: when one cannot start, the others end
  // before they have allocated anything, so a shortage of memory is reported, never fatal.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool gateOpen = false;
  auto work = [&](std::size_t thread) {
    {
      std::unique_lock lock(gateLock);
      gateOpened.wait(lock, [&] { return gateOpen; });
    }
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        const StudyGrid::Match match = o.grid.At(shard.index + i * shard.count);
        MatchHooks hooks;
        hooks.keepEvents = true;  // the kills by minute come from the events
        const MatchResult result = RunMatch(contexts[match.cell.variantIndex], match.setup, hooks);
        const MatchRecord record = RecordMatch(result, match.cell);
        if (!o.eventsDir.empty()) {
          std::string text;
          for (const MatchEvent& e : result.events) text += EventLine(e) + "\n";
          WriteStudyFile((fs::path(o.eventsDir) / fmt::format("{}-{}-{}-{}-{}.jsonl", match.cell.variant,
                                                              match.cell.level, match.cell.mode, match.cell.skill,
                                                              match.setup.seed))
                             .string(),
                         text);
        }
        tallies[thread].Add(record);
        if (rows.wanted()) {
          std::string lifeLines;
          for (const LifeRow& life : record.lives) lifeLines += CsvLine(life);
          rows.Put(i, CsvLine(record.row), std::move(lifeLines));
        }
      } catch (...) {
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
      ++done;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  std::string notStarted;
  for (std::size_t t = 0; t < jobs; ++t) {
    try {
      threads.emplace_back(work, t);
    } catch (const std::system_error& e) {
      // The started ones stop after their match and are joined below.
      notStarted = fmt::format("could not start thread {} of {} ({}); give fewer --jobs", t + 1, jobs, e.what());
      failed = true;
      break;
    }
  }
  {
    std::lock_guard lock(gateLock);
    gateOpen = true;
  }
  gateOpened.notify_all();
  const bool progress = isatty(STDERR_FILENO) && !given.json;
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (progress) {
    while (done < count && !failed) {
      std::cerr << fmt::format("\r{:>6}/{} matches  {:.1f} s  {} threads", done.load(), count, seconds(), jobs)
                << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  for (std::thread& t : threads) t.join();
  if (!notStarted.empty()) throw CommandError(notStarted, kExitRefused);
  if (failure) std::rethrow_exception(failure);
  if (progress || given.verbose)
    std::cerr << fmt::format("{}{} matches in {:.2f} s on {} thread{} ({:.1f} matches/s)\n", progress ? "\r" : "",
                             count, seconds(), jobs, jobs == 1 ? "" : "s",
                             static_cast<double>(count) / std::max(seconds(), 1e-9));

  StudyTally tally;
  for (const StudyTally& t : tallies) tally.Merge(t);
  if (csv) csv->Commit();
  if (lives) lives->Commit();
  Report(given, tally, o);
}

void RunMerge(const AppContext& context, const StudyOptions& o) {
  CheckOutputs(o, context);
  std::vector<StudyRow> rows;
  std::vector<LifeRow> lives;
  std::vector<std::pair<CellKey, std::pair<std::size_t, MinuteCounts>>> minutes;
  bool anyLives = false, anyMinutes = false;
  std::map<std::string, int> indexOf;
  std::map<int, std::string> nameOf;
  auto variant = [&](const CellKey& c, const std::string& file) {
    const auto [byName, newName] = indexOf.emplace(c.variant, c.variantIndex);
    const auto [byIndex, newIndex] = nameOf.emplace(c.variantIndex, c.variant);
    if (byName->second != c.variantIndex || byIndex->second != c.variant)
      throw CommandError(fmt::format("'{}' gives variant {} the place {}, where another file has {} there; join "
                                     "slices of one study",
                                     file, c.variant, c.variantIndex, byIndex->second),
                         2);
  };
  for (const std::string& file : o.mergeFiles) {
    const gloam::InputFile read = gloam::ReadInputFile(file, kStudyCsvLimit);
    if (!read.ok())
      throw CommandError("cannot read '" + file + "': it " + read.problem + "; give the CSV files study wrote", 2);
    StudyCsv slice = ReadStudyCsv(read.text, file);
    for (const StudyRow& r : slice.rows) variant(r.cell, file);
    for (const LifeRow& l : slice.lives) variant(l.cell, file);
    for (const auto& m : slice.minutes) variant(m.first, file);
    anyLives |= read.text.rfind(kLivesCsvHeader, 0) == 0;
    anyMinutes |= read.text.rfind(kMinutesCsvHeader, 0) == 0;
    rows.insert(rows.end(), std::make_move_iterator(slice.rows.begin()), std::make_move_iterator(slice.rows.end()));
    lives.insert(lives.end(), std::make_move_iterator(slice.lives.begin()), std::make_move_iterator(slice.lives.end()));
    minutes.insert(minutes.end(), slice.minutes.begin(), slice.minutes.end());
  }
  if (rows.empty() || !anyLives || !anyMinutes)
    throw CommandError("study merge needs each slice's three files: the --csv, --lives-csv and --minutes-csv that "
                       "study wrote; give them all",
                       2);
  const StudyTally tally = JoinTables(rows, lives, minutes);

  if (!o.csvFile.empty()) {
    std::string text = std::string(kMatchCsvHeader) + "\n";
    for (const StudyRow& r : rows) text += CsvLine(r);
    WriteStudyFile(o.csvFile, text);
  }
  if (!o.livesFile.empty()) {
    std::string text = std::string(kLivesCsvHeader) + "\n";
    for (const LifeRow& life : lives) text += CsvLine(life);
    WriteStudyFile(o.livesFile, text);
  }
  Report(context, tally, o);
}

void AddOutputs(CLI::App* command, StudyOptions& o, const char* what) {
  command->add_option("--csv", o.csvFile, fmt::format("Write one row per match{} to FILE.csv", what));
  command->add_option("--lives-csv", o.livesFile,
                      fmt::format("Write one row per life{} to FILE.csv (start, seconds, ended by, cause)", what));
  command->add_option("--minutes-csv", o.minutesFile,
                      "Write per cell and minute of match the deaths per minute alive (hazard) and the kills per "
                      "minute to FILE.csv");
  command->add_option("--plot", o.plotFile,
                      "Draw survival curves, the per-minute hazard and kills, and the kills by kind to FILE.svg "
                      "or .png");
}

}  // namespace

void AddStudyCommand(CLI::App& app, AppContext& context) {
  auto o = std::make_shared<StudyOptions>();
  CLI::App* study = app.add_subcommand(
      "study", "Run a grid of headless matches (levels x modes x skills x variants x seeds) on threads, each on a "
               "fresh profile, and summarise each cell");
  study->add_option("--levels", o->grid.levels, "Levels, comma-separated: forest, winter, sea")
      ->delimiter(',')
      ->check(CLI::IsMember({"forest", "winter", "sea"}))
      ->capture_default_str();
  study->add_option("--modes", o->grid.modes, "Modes, comma-separated: classic, bosses")
      ->delimiter(',')
      ->check(CLI::IsMember({"classic", "bosses"}))
      ->capture_default_str();
  study->add_option("--skills", o->grid.skills, "Bot skills, comma-separated, each 0..1")
      ->delimiter(',')
      ->capture_default_str();
  study->add_option("--seeds", o->seeds, fmt::format("Seeds: A..B (at most {} of them), or one seed", kMaxSeeds))
      ->capture_default_str();
  study->add_option("--seconds", o->grid.seconds, "Game time of each match, in seconds")->capture_default_str();
  study->add_option("--variant", o->variants,
                    "NAME=SCENEDIR: also run the grid on the scene data in SCENEDIR, compared with the first "
                    "variant (the built-in scenes or --scenes, named base; --variant base=DIR replaces them); "
                    "repeatable");
  study->add_option("--jobs", o->jobs,
                    fmt::format("Threads to run matches on, 1 to {} per core (default: the cores)", kJobsPerCore))
      ->check(CLI::PositiveNumber);
  AddOutputs(study, *o, "");
  study->add_option("--events-dir", o->eventsDir, "Write each match's events, one JSON line each, to DIR/*.jsonl");
  study->add_option("--shard", o->shard,
                    "Run only slice K of N of the grid (K/N), for spreading a study over machines; join the "
                    "slices' tables with study merge");
  study->add_flag("--json", context.json, "Print the summary as one JSON object");
  study->footer(std::string(kIntervalMethod) + ".");

  CLI::App* merge = study->add_subcommand(
      "merge", "Summarise the files slices of a study wrote (each slice's --csv, --lives-csv and --minutes-csv), as "
               "one study");
  merge->add_option("files", o->mergeFiles, "The slices' CSV files, in any order")->required();
  AddOutputs(merge, *o, " of the joined slices");
  merge->add_flag("--json", context.json, "Print the summary as one JSON object");
  merge->callback([&context, o] { RunMerge(context, *o); });

  study->callback([&context, o, merge] {
    if (merge->parsed()) return;
    RunStudy(context, *o);
  });
}

}  // namespace gloamrest::app
