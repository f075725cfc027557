#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gloamrest::tools {

namespace detail {
struct FiguresAccess;
}

/// A study as `gloamrest study` runs it: every level x mode x skill x variant x seed, each
/// match on a throw-away profile.
struct StudyOptions {
  std::vector<std::string> levels{"forest"};  ///< forest, winter, sea
  std::vector<std::string> modes{"classic"};  ///< classic, bosses
  std::vector<double> skills{0.7};            ///< bot skills, each 0 to 1
  std::vector<std::uint32_t> seeds{1};  ///< any seeds, each once; listed in ascending order
  double seconds = 60;                  ///< game time of each match
  std::vector<std::string> variants;    ///< "NAME=SCENEDIR", as --variant takes them
  std::optional<std::string> sceneDir;  ///< the base variant's scenes; unset: the built-in ones
  unsigned jobs = 0;                    ///< threads on this machine; 0: the cores
  std::optional<std::string> settingsFile;  ///< every match's settings; unset: the built-in ones
  bool verbose = false;                     ///< also print the game's own log lines on stderr
};

/// What some of a study's matches made: their rows of the match and lives tables (CSV lines
/// without the header) and their per-minute counts (a minutes table, header included).
struct StudyPart {
  std::string matchLines;  ///< match table rows, in the order of their matches
  std::string lifeLines;   ///< lives table rows, likewise
  std::string minutesCsv;  ///< the per-minute counts of these matches, as a minutes table
};

/// A whole study: its three tables byte for byte as `study --csv --lives-csv --minutes-csv`
/// writes them, and its summary as `study --json` and `study` print it.
struct StudyTables {
  std::string matchesCsv;   ///< one row a match
  std::string livesCsv;     ///< one row a life
  std::string minutesCsv;   ///< one row per cell and minute of match
  std::string summaryJson;  ///< one JSON object, without the newline
  std::string summaryText;  ///< the summary table
};

/// The figures of some matches of a study: sums of whole numbers and counts, so the same
/// matches give the same figures whichever order they ran in and however they were split.
class StudyFigures {
public:
  /// No match yet.
  StudyFigures();
  /// Lets the figures go.
  ~StudyFigures();
  /// A copy.
  StudyFigures(const StudyFigures& other);
  /// Takes a copy.
  StudyFigures& operator=(const StudyFigures& other);
  /// Takes them over.
  StudyFigures(StudyFigures&& other);
  /// Takes them over.
  StudyFigures& operator=(StudyFigures&& other);

  /// The matches counted.
  std::int64_t matches() const;
  /// The minutes table, header included, as `study --minutes-csv` writes it.
  std::string MinutesCsv() const;
  /// The summary as `study --json` prints it (one object, without the newline); it names
  /// the plot once Draw made one.
  std::string SummaryJson() const;
  /// The summary table as `study` prints it; it ends with the plot's line once Draw made one.
  std::string SummaryText() const;
  /// Draws the survival curves, the per-minute hazard and kills and the kills by kind to
  /// `file` (.svg or .png), written whole or not at all; gives the names of the series
  /// drawn. Throws ToolError (BadInput) when it cannot.
  std::vector<std::string> Draw(const std::string& file);

private:
  friend struct detail::FiguresAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A match a run finished, as rows of the match and lives tables.
struct StudyRows {
  std::size_t index = 0;  ///< its number in the plan
  std::string matchLine;  ///< its row of the match table, with the newline
  std::string lifeLines;  ///< its rows of the lives table, each with the newline
};

/// How far a run has got.
struct StudyProgress {
  std::size_t done = 0;   ///< matches finished
  std::size_t count = 0;  ///< matches the run takes
  unsigned threads = 1;   ///< threads it runs on
};

/// Which of a plan's matches a run takes, on how many threads, and what it hands over as
/// it goes.
struct StudyRun {
  std::size_t begin = 0;  ///< the first match
  std::size_t end = std::numeric_limits<std::size_t>::max();  ///< past the last; beyond the plan: its size
  /// Every stride-th match from `begin`: slice K of N (`study --shard K/N`) is begin K-1, stride N.
  std::size_t stride = 1;
  /// Threads (0: the options' jobs). One thread is the calling thread, so a run needs no
  /// thread where none can start; more are started together, and when one cannot start,
  /// none begins a match and the run throws ToolError (Refused).
  unsigned jobs = 0;
  /// Set: each match's events as JSON lines to DIR/VARIANT-LEVEL-MODE-SKILL-SEED.jsonl,
  /// each file written whole or not at all, as `study --events-dir`. The folder must exist.
  std::optional<std::string> eventsDir;
  /// Set: each match's rows, in the order of the matches, one call at a time from whichever
  /// thread finished the last one missing; the run's part then holds no lines.
  std::function<void(const StudyRows&)> rows;
  /// Set: called after each match, one call at a time, from the thread that ran it.
  std::function<void(const StudyProgress&)> progress;
};

/// What a run made.
struct StudyRunOutput {
  StudyPart part;        ///< its lines (none when StudyRun::rows took them) and its minutes
  StudyFigures figures;  ///< the figures of its matches
  unsigned threads = 1;  ///< threads it ran on (1: the calling thread)
};

/// The matches of a study, numbered 0 .. size()-1 in the order its tables list them, so
/// that parts run anywhere join into the same tables.
class StudyPlan {
public:
  /// Throws ToolError (BadOption) with the command line's sentence for options out of range.
  explicit StudyPlan(StudyOptions options);
  /// Lets the plan go.
  ~StudyPlan();
  StudyPlan(const StudyPlan&) = delete;
  StudyPlan& operator=(const StudyPlan&) = delete;

  /// The matches of the study.
  std::size_t size() const;
  /// The seeds of each cell: a cell's matches are that many in a row.
  std::size_t seedsPerCell() const;
  /// Runs matches [begin, end) on `jobs` threads (0: the options' jobs). Throws ToolError.
  StudyPart Run(std::size_t begin, std::size_t end, unsigned jobs = 0) const;
  /// Runs the matches `run` takes. Throws ToolError (BadOption) for matches outside the
  /// plan or a stride of 0, and the first match's failure as the command line says it.
  StudyRunOutput Run(const StudyRun& run) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The parts of one study, in the order of their matches, as one study. Throws ToolError
/// (BadInput) when they are not the parts of one study, each match once.
StudyTables JoinStudyParts(const std::vector<StudyPart>& parts);

/// The tables slices of one study wrote (each slice's match, lives and minutes tables),
/// joined into one study, as `study merge` does.
struct StudyMerge {
  std::string matchesCsv;  ///< every match's row, in the order of the study
  std::string livesCsv;    ///< every life's row, likewise
  StudyFigures figures;    ///< the figures of the whole
};

/// Reads the files (in any order) and joins them. Throws ToolError (BadInput) naming the
/// file and the line for one that is not such a table, and saying what is amiss when they
/// are not the slices of one study, each match once.
StudyMerge MergeStudyFiles(const std::vector<std::string>& files);

/// "A..B" or "A" as seeds; throws ToolError (BadOption) with the command line's sentence.
std::vector<std::uint32_t> ParseStudySeeds(const std::string& text);

}  // namespace gloamrest::tools
