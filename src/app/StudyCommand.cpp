#include "app/StudyCommand.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <chrono>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/Study.h"
#include "app/StudyPlot.h"
#include "platform/services/InputFile.h"

namespace gloamrest::app {
namespace {

struct StudyOptions {
  StudyGrid grid;
  std::string seeds = "1";
  unsigned jobs = 0;  // 0: the cores
  std::string csvFile;
  std::string plotFile;
  std::string shard;
  std::vector<std::string> mergeFiles;
};

struct Shard {
  std::size_t index = 0, count = 1;  // this slice takes the matches whose grid index % count == index
};

// The most seeds one study runs per cell, and threads per core: bounds that
// keep a mistyped option from taking the machine.
constexpr std::uint64_t kMaxSeeds = 1'000'000;
constexpr unsigned kJobsPerCore = 4;
// A study CSV holds about 150 bytes a match: this is some 1.7 million matches.
constexpr std::size_t kStudyCsvLimit = 256u * 1024 * 1024;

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

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// A path a file can be made at, checked before hours of matches depend on it.
// Creates nothing: an existing file is opened for appending, a new one is
// tried beside where it will go.
void CheckWritable(const std::string& file, const char* option) {
  const std::filesystem::path path(file);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw CommandError(std::string(option) + " '" + file + "' is a folder; name a file", 2);
  const bool existed = std::filesystem::exists(path, ignored);
  if (!std::ofstream(file, std::ios::app))
    throw CommandError(std::string("cannot write ") + option + " '" + file + "'; check the path and its folder", 2);
  if (!existed) std::filesystem::remove(path, ignored);
}

// Writes a whole output file. One place, so that every output is written the same way.
void WriteOutput(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::trunc | std::ios::binary);
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
    throw CommandError("could not write '" + file + "'; check the path and the free space", 2);
}

// Summary, CSV and plot of a set of rows, as `study` and `study merge` both give them.
void Report(const AppContext& context, std::vector<StudyRow> rows, const StudyOptions& o) {
  SortRows(rows);
  if (!o.csvFile.empty()) {
    std::ostringstream csv;
    WriteCsv(csv, rows);
    WriteOutput(o.csvFile, csv.str());
  }
  const std::vector<StudyCell> cells = Cells(rows);
  std::vector<std::string> series;
  if (!o.plotFile.empty()) series = DrawStudy(cells, o.plotFile);
  if (context.json) {
    nlohmann::ordered_json out = StudyJson(cells);
    if (!o.plotFile.empty()) out["plot"] = {{"file", o.plotFile}, {"series", series}};
    std::cout << out.dump() << "\n";
  } else {
    std::cout << StudyTable(cells);
    if (!o.plotFile.empty())
      std::cout << fmt::format("Plot: {} series (one a cell) drawn to {}.\n", series.size(), o.plotFile);
  }
}

void RunStudy(const AppContext& given, StudyOptions o) {
  if (!ParseSeeds(o.seeds, o.grid.firstSeed, o.grid.lastSeed))
    throw CommandError("--seeds must be A..B (A <= B) or one seed, not '" + o.seeds + "'", 2);
  for (double skill : o.grid.skills)
    if (!(skill >= 0 && skill <= 1)) throw CommandError("--skills must each be between 0 and 1", 2);
  if (!(o.grid.seconds > 0) || o.grid.seconds > 24 * 3600)
    throw CommandError("--seconds must be more than 0 and at most a day of game time", 2);
  if (static_cast<std::uint64_t>(o.grid.lastSeed) - o.grid.firstSeed + 1 > kMaxSeeds)
    throw CommandError(fmt::format("--seeds {} is more than {} seeds; run a shorter range, or split the study in "
                                   "ranges and join their CSVs with study merge",
                                   o.seeds, kMaxSeeds),
                       2);
  const unsigned cores = Cores();
  if (o.jobs > kJobsPerCore * cores)
    throw CommandError(fmt::format("--jobs {} is more than {} threads ({} per core on this machine's {}); give at "
                                   "most {}",
                                   o.jobs, kJobsPerCore * cores, kJobsPerCore, cores, kJobsPerCore * cores),
                       2);
  const Shard shard = ParseShard(o.shard, o.grid.size());
  // The slice's matches are counted, not listed: the grid may be large.
  const std::size_t count = o.grid.size() / shard.count + (shard.index < o.grid.size() % shard.count ? 1 : 0);
  if (!o.csvFile.empty()) CheckWritable(o.csvFile, "--csv");
  if (!o.plotFile.empty()) CheckPlotFile(o.plotFile);

  // Each match on a throw-away profile, so it depends only on its options.
  AppContext context = given;
  context.fresh = true;
  context.profileDir.reset();

  const std::size_t jobs = std::max<std::size_t>(1, std::min<std::size_t>(o.jobs ? o.jobs : cores, count));
  std::vector<std::optional<StudyRow>> rows(count);
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        rows[i] = StudyRow::From(RunMatch(context, o.grid.At(shard.index + i * shard.count)));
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
  std::string notStarted;
  for (std::size_t t = 0; t < jobs; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error& e) {
      // The started ones stop after their match and are joined below.
      notStarted = fmt::format("could not start thread {} of {} ({}); give fewer --jobs", t + 1, jobs, e.what());
      failed = true;
      break;
    }
  }
  const bool progress = isatty(STDERR_FILENO) && !context.json;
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
  if (progress || context.verbose)
    std::cerr << fmt::format("{}{} matches in {:.2f} s on {} thread{} ({:.1f} matches/s)\n", progress ? "\r" : "",
                             count, seconds(), jobs, jobs == 1 ? "" : "s",
                             static_cast<double>(count) / std::max(seconds(), 1e-9));

  std::vector<StudyRow> all;
  all.reserve(rows.size());
  for (auto& r : rows) all.push_back(std::move(*r));
  Report(context, std::move(all), o);
}

void RunMerge(const AppContext& context, const StudyOptions& o) {
  if (!o.csvFile.empty()) CheckWritable(o.csvFile, "--csv");
  if (!o.plotFile.empty()) CheckPlotFile(o.plotFile);
  std::vector<StudyRow> rows;
  for (const std::string& file : o.mergeFiles) {
    const gloam::InputFile read = gloam::ReadInputFile(file, kStudyCsvLimit);
    if (!read.ok())
      throw CommandError("cannot read '" + file + "': it " + read.problem + "; give the CSV files study --csv wrote",
                         2);
    std::vector<StudyRow> slice = ReadCsv(read.text, file);
    rows.insert(rows.end(), std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()));
  }
  SortRows(rows);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const StudyRow& a = rows[i - 1];
    const StudyRow& b = rows[i];
    if (a.level == b.level && a.mode == b.mode && a.skill == b.skill && a.seed == b.seed)
      throw CommandError(fmt::format("the match {} {} skill {} seed {} is in the files twice; give each slice once",
                                     a.level, a.mode, a.skill, a.seed),
                         2);
  }
  Report(context, std::move(rows), o);
}

}  // namespace

void AddStudyCommand(CLI::App& app, AppContext& context) {
  auto o = std::make_shared<StudyOptions>();
  CLI::App* study = app.add_subcommand(
      "study", "Run a grid of headless matches (levels x modes x skills x seeds) on threads, each on a fresh "
               "profile, and summarise each cell");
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
  study->add_option("--seeds", o->seeds, fmt::format("Seeds: A..B (at most {} of them), or one seed", kMaxSeeds))->capture_default_str();
  study->add_option("--seconds", o->grid.seconds, "Game time of each match, in seconds")->capture_default_str();
  study->add_option("--jobs", o->jobs,
                    fmt::format("Threads to run matches on, 1 to {} per core (default: the cores)", kJobsPerCore))
      ->check(CLI::PositiveNumber);
  study->add_option("--csv", o->csvFile, "Write one row per match to FILE");
  study->add_option("--plot", o->plotFile, "Draw survival per life and kills per minute per cell to FILE.svg or .png");
  study->add_option("--shard", o->shard,
                    "Run only slice K of N of the grid (K/N), for spreading a study over machines; join the "
                    "slices' CSVs with study merge");
  study->add_flag("--json", context.json, "Print the summary as one JSON object");

  CLI::App* merge = study->add_subcommand("merge", "Summarise the CSVs that slices of a study wrote, as one study");
  merge->add_option("files", o->mergeFiles, "The slices' CSV files")->required();
  merge->add_option("--csv", o->csvFile, "Write the joined rows to FILE");
  merge->add_option("--plot", o->plotFile, "Draw the joined study to FILE.svg or .png");
  merge->add_flag("--json", context.json, "Print the summary as one JSON object");
  merge->callback([&context, o] { RunMerge(context, *o); });

  study->callback([&context, o, merge] {
    if (merge->parsed()) return;
    RunStudy(context, *o);
  });
}

}  // namespace gloamrest::app
