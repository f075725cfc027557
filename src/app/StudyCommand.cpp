#include "app/StudyCommand.h"

#include <unistd.h>

#include <atomic>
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

Shard ParseShard(const std::string& text) {
  Shard s;
  if (text.empty()) return s;
  const std::size_t slash = text.find('/');
  std::size_t k = 0, n = 0;
  try {
    if (slash == std::string::npos) throw std::invalid_argument("no slash");
    std::size_t used = 0;
    k = std::stoul(text.substr(0, slash), &used);
    if (used != slash) throw std::invalid_argument("trailing");
    n = std::stoul(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1) throw std::invalid_argument("trailing");
  } catch (const std::exception&) {
    n = 0;
  }
  if (n == 0 || k == 0 || k > n)
    throw CommandError("--shard must be K/N with 1 <= K <= N (slice K of N), not '" + text + "'", 2);
  s.index = k - 1;
  s.count = n;
  return s;
}

// Summary, CSV and plot of a set of rows, as `study` and `study merge` both give them.
void Report(const AppContext& context, std::vector<StudyRow> rows, const StudyOptions& o) {
  SortRows(rows);
  if (!o.csvFile.empty()) {
    std::ofstream csv(o.csvFile, std::ios::trunc);
    if (!csv) throw CommandError("cannot write the CSV file '" + o.csvFile + "'; check the path", 2);
    WriteCsv(csv, rows);
    if (!csv.flush()) throw CommandError("could not finish the CSV file '" + o.csvFile + "'", 2);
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
  const Shard shard = ParseShard(o.shard);
  std::vector<std::size_t> mine;
  for (std::size_t i = shard.index; i < o.grid.size(); i += shard.count) mine.push_back(i);
  if (!o.plotFile.empty()) CheckPlotFile(o.plotFile);

  // Each match on a throw-away profile, so it depends only on its options.
  AppContext context = given;
  context.fresh = true;
  context.profileDir.reset();

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t jobs = std::max<std::size_t>(1, std::min<std::size_t>(o.jobs ? o.jobs : cores, mine.size()));
  std::vector<std::optional<StudyRow>> rows(mine.size());
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (std::size_t i; !failed && (i = next++) < mine.size();) {
      try {
        rows[i] = StudyRow::From(RunMatch(context, o.grid.At(mine[i])));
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
  for (std::size_t t = 0; t < jobs; ++t) threads.emplace_back(work);
  const bool progress = isatty(STDERR_FILENO) && !context.json;
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (progress) {
    while (done < mine.size() && !failed) {
      std::cerr << fmt::format("\r{:>6}/{} matches  {:.1f} s  {} threads", done.load(), mine.size(), seconds(), jobs)
                << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  if (progress || context.verbose)
    std::cerr << fmt::format("{}{} matches in {:.2f} s on {} thread{} ({:.1f} matches/s)\n", progress ? "\r" : "",
                             mine.size(), seconds(), jobs, jobs == 1 ? "" : "s",
                             static_cast<double>(mine.size()) / std::max(seconds(), 1e-9));

  std::vector<StudyRow> all;
  all.reserve(rows.size());
  for (auto& r : rows) all.push_back(std::move(*r));
  Report(context, std::move(all), o);
}

void RunMerge(const AppContext& context, const StudyOptions& o) {
  if (!o.plotFile.empty()) CheckPlotFile(o.plotFile);
  std::vector<StudyRow> rows;
  for (const std::string& file : o.mergeFiles) {
    std::ifstream in(file);
    if (!in) throw CommandError("cannot read '" + file + "'; check the path", 2);
    std::vector<StudyRow> slice = ReadCsv(in, file);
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
  study->add_option("--seeds", o->seeds, "Seeds: A..B, or one seed")->capture_default_str();
  study->add_option("--seconds", o->grid.seconds, "Game time of each match, in seconds")->capture_default_str();
  study->add_option("--jobs", o->jobs, "Threads to run matches on (default: the cores)")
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
