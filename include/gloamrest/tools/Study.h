#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gloamrest::tools {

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

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The parts of one study, in the order of their matches, as one study. Throws ToolError
/// (BadInput) when they are not the parts of one study, each match once.
StudyTables JoinStudyParts(const std::vector<StudyPart>& parts);

/// "A..B" or "A" as seeds; throws ToolError (BadOption) with the command line's sentence.
std::vector<std::uint32_t> ParseStudySeeds(const std::string& text);

}  // namespace gloamrest::tools
