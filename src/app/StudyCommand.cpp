/*
 * Turns the command lines of `study` and `study merge` into calls on the tools library. Both
 * commands check their outputs before any match or merge starts, and both end in the same report
 * of minutes table, plot and summary. A run settles seeds, plan and shard in that order, streams
 * match and life lines into tables as the run hands them over, and commits those tables once the
 * run has returned. A merge joins tables that slices wrote and writes each result whole. The
 * parsed options sit in one shared object that both callbacks keep alive.
 */
#include "app/StudyCommand.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include <gloamrest/tools/Study.h>
#include "app/Command.h"
#include "app/StudyOutput.h"
#include "app/StudyPlot.h"
#include "app/StudyRules.h"
#include "app/ToolErrors.h"

namespace gloamrest::app {
namespace {

namespace fs = std::filesystem;

// `study` is what the library takes as it stands; the other fields are texts and paths handled
// here. An empty path means that output was not asked for.
struct StudyOptions {
  tools::StudyOptions study;
  std::string seeds = "1";
  std::string csvFile, livesFile, minutesFile, eventsDir, plotFile;
  std::string shard;
  std::vector<std::string> mergeFiles;
};

// The defaults take the whole grid. "2/3" becomes index 1, count 3, which is matches 1, 4, 7 and
// so on.
struct Shard {
  std::size_t index = 0, count = 1;  // this slice takes the matches whose grid index % count == index
};

// True only when the whole text is one number: "3x" stops early and fails the end test, and a
// number too large fails on the error. A failed call may still have changed `value`, as "3x"
// leaves 3 there.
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
  // The split is at the first slash, so "1/2/3" fails because "2/3" is not a number.
  const bool parsed = slash != std::string::npos && ParseCount(std::string_view(text).substr(0, slash), k) &&
                      ParseCount(std::string_view(text).substr(slash + 1), n);
  // With K at least 1 and at most N, N cannot be 0, so the stride made from it is never 0.
  if (!parsed || k == 0 || k > n)
    throw CommandError("--shard must be K/N with 1 <= K <= N (slice K of N), not '" + text + "'", 2);
  // This bound also means the casts below lose nothing, since both numbers now fit a size_t.
  if (n > gridSize)
    throw CommandError(fmt::format("--shard {}: the grid has {} match{}, so N may be at most {}", text, gridSize,
                                   gridSize == 1 ? "" : "es", gridSize),
                       2);
  s.index = static_cast<std::size_t>(k - 1);
  s.count = static_cast<std::size_t>(n);
  return s;
}

// Case counts: ".CSV" does not end with ".csv". The sizes are compared first because the
// subtraction would wrap for a shorter text.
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
    // The file may not exist yet, so only the part of the path that does is resolved and the rest
    // is tidied. That way "out.csv" and "./out.csv" get the same key.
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
    // The error is not read: the folder test below decides, and it also accepts a folder that was
    // there before. The folder is made during the checks, so it stays even if a later check
    // refuses the study.
    fs::create_directories(o.eventsDir, error);
    if (!fs::is_directory(o.eventsDir))
      throw CommandError("--events-dir '" + o.eventsDir + "' is not a folder that can be made; name a folder", 2);
    // The check takes a file, so a name inside the folder stands in for the event files.
    StudyOutput::CheckWritable((fs::path(o.eventsDir) / "probe.jsonl").string(), "--events-dir", profile);
  }
}

// Minutes CSV, plot and summary of a study's figures, as `study` and `study merge` both give them.
void Report(const AppContext& context, tools::StudyFigures& figures, const StudyOptions& o) {
  if (!o.minutesFile.empty()) WriteStudyFile(o.minutesFile, figures.MinutesCsv());
  if (!o.plotFile.empty()) CallTool([&] { return figures.Draw(o.plotFile); });
  std::cout << (context.json ? figures.SummaryJson() + "\n" : figures.SummaryText());
}

// Takes the options by value because it fills in seeds, scenes and settings; the shared copy stays
// as parsed.
void RunStudy(const AppContext& given, StudyOptions o) {
  tools::StudyOptions& asked = o.study;
  asked.seeds = CallTool([&] { return tools::ParseStudySeeds(o.seeds); });
  // The paths the matches take are checked with the outputs, below.
  if (given.sceneDir && !given.sceneDir->empty()) asked.sceneDir = given.sceneDir;
  if (given.settingsFile && !given.settingsFile->empty()) asked.settingsFile = given.settingsFile;
  asked.verbose = given.verbose;
  // Built before the shard is parsed, since the plan's size is the upper limit for N.
  const tools::StudyPlan plan = CallTool([&] { return tools::StudyPlan(asked); });
  const Shard shard = ParseShard(o.shard, plan.size());
  CheckOutputs(o, given);
  AppContext paths = given;  // refused as every command refuses them; the scenes only where a match takes them
  // A prefix test: "base=DIR" matches, "database=DIR" does not. Such a variant replaces the
  // --scenes folder, so no match reads that folder and its path is dropped from the check.
  if (std::any_of(asked.variants.begin(), asked.variants.end(), [](const std::string& v) {
        return v.rfind("base=", 0) == 0;
      }))
    paths.sceneDir.reset();
  paths.fresh = true;
  paths.CheckPaths();

  // Opened only after every check has passed, with the header going in ahead of any row.
  std::optional<StudyOutput> csv, lives;
  if (!o.csvFile.empty()) (csv.emplace(o.csvFile), csv->Write(std::string(kMatchCsvHeader) + "\n"));
  if (!o.livesFile.empty()) (lives.emplace(o.livesFile), lives->Write(std::string(kLivesCsvHeader) + "\n"));

  tools::StudyRun run;
  // Begin and stride walk the slice: for "2/3" they are 1 and 3.
  run.begin = shard.index;
  run.stride = shard.count;
  run.jobs = asked.jobs;
  if (!o.eventsDir.empty()) run.eventsDir = o.eventsDir;
  // Taken even when no table is asked for, so that the run keeps no lines.
  run.rows = [&](const tools::StudyRows& r) {
    if (csv) csv->Write(r.matchLine);
    if (lives) lives->Write(r.lifeLines);
  };
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  // The progress line redraws itself with carriage returns, so it is kept to a terminal and left
  // out with --json.
  const bool progress = isatty(STDERR_FILENO) && !given.json;
  if (progress) {
    double shown = -1;
    // `shown` is captured by value because its block ends before the run starts. Starting at -1
    // lets the first call print at once; after a print at 1.00 s, a call at 1.15 s is skipped and
    // one at 1.25 s prints. The last match always prints.
    run.progress = [&, shown](const tools::StudyProgress& p) mutable {
      if (p.done < p.count && seconds() - shown < 0.2) return;
      shown = seconds();
      std::cerr << fmt::format("\r{:>6}/{} matches  {:.1f} s  {} threads", p.done, p.count, shown, p.threads)
                << std::flush;
    };
  }
  tools::StudyRunOutput out = CallTool([&] { return plan.Run(run); });
  // The matches this slice ran, not the size of the grid.
  const std::size_t count = static_cast<std::size_t>(out.figures.matches());
  if (progress || given.verbose)
    std::cerr << fmt::format("{}{} matches in {:.2f} s on {} thread{} ({:.1f} matches/s)\n", progress ? "\r" : "",
                             count, seconds(), out.threads, out.threads == 1 ? "" : "s",
                             static_cast<double>(count) / std::max(seconds(), 1e-9));
  // Reached only when the run did not throw, so a failed run never commits its tables.
  if (csv) csv->Commit();
  if (lives) lives->Commit();
  Report(given, out.figures, o);
}

void RunMerge(const AppContext& context, const StudyOptions& o) {
  CheckOutputs(o, context);
  // The merge is complete before the first output is written.
  tools::StudyMerge merged = CallTool([&] { return tools::MergeStudyFiles(o.mergeFiles); });
  if (!o.csvFile.empty()) WriteStudyFile(o.csvFile, merged.matchesCsv);
  if (!o.livesFile.empty()) WriteStudyFile(o.livesFile, merged.livesCsv);
  Report(context, merged.figures, o);
}

// Called for both commands with the same `o`, so either one's options fill the same fields. CLI11
// writes to them while parsing, so `o` must live until then. `what` completes the help, as in "one
// row per match of the joined slices".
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
  // Shared because parsing happens after this function has returned; the callbacks' copies keep it
  // alive. `context` is held by reference and must outlive `app`'s parse.
  auto o = std::make_shared<StudyOptions>();
  CLI::App* study = app.add_subcommand(
      "study", "Run a grid of headless matches (levels x modes x skills x variants x seeds) on threads, each on a "
               "fresh profile, and summarise each cell");
  study->add_option("--levels", o->study.levels, "Levels, comma-separated: forest, winter, sea")
      ->delimiter(',')
      ->check(CLI::IsMember({"forest", "winter", "sea"}))
      ->capture_default_str();
  study->add_option("--modes", o->study.modes, "Modes, comma-separated: classic, bosses")
      ->delimiter(',')
      ->check(CLI::IsMember({"classic", "bosses"}))
      ->capture_default_str();
  study->add_option("--skills", o->study.skills, "Bot skills, comma-separated, each 0..1")
      ->delimiter(',')
      ->capture_default_str();
  study->add_option("--seeds", o->seeds, fmt::format("Seeds: A..B (at most {} of them), or one seed", kMaxSeeds))
      ->capture_default_str();
  study->add_option("--seconds", o->study.seconds, "Game time of each match, in seconds")->capture_default_str();
  study->add_option("--variant", o->study.variants,
                    "NAME=SCENEDIR: also run the grid on the scene data in SCENEDIR, compared with the first "
                    "variant (the built-in scenes or --scenes, named base; --variant base=DIR replaces them); "
                    "repeatable");
  study->add_option("--jobs", o->study.jobs,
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

  // `merge` is a subcommand of `study`, so both callbacks run for `study merge`. Without the early
  // return a merge would run a grid as well.
  study->callback([&context, o, merge] {
    if (merge->parsed()) return;
    RunStudy(context, *o);
  });
}

}  // namespace gloamrest::app
