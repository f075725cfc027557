#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MatchRun.h"
#include "app/Stats.h"
#include "app/Survival.h"

namespace gloamrest::app {

// Which variant of the scene data, level, mode and bot skill a match ran with.
struct CellKey {
  std::string variant = "base";
  int variantIndex = 0;  // its place in the study; the others are compared with 0
  std::string level = "forest", mode = "classic";
  double skill = 0.7;

  // The order every output lists cells in: level, mode, skill, variant.
  friend bool operator<(const CellKey& a, const CellKey& b);
  friend bool operator==(const CellKey& a, const CellKey& b) = default;
  // The same level, mode and skill, whatever the variant.
  bool SameGrid(const CellKey& other) const;
};

// One match of a study, as one row of the match CSV: a value a column.
struct StudyRow {
  CellKey cell;
  std::uint32_t seed = 0;
  std::int64_t gameMs = 0;
  std::int64_t frames = 0;
  std::int64_t score = 0, bestScore = 0, coins = 0;
  int deaths = 0, revives = 0, agains = 0, pickups = 0, skillsUsed = 0, grabsBroken = 0;
  int kills = 0, killsPlain = 0, killsJumping = 0, killsBoss = 0;
  int bossFalls = 0, bossTaps = 0;
  int lives = 0;
};

// One life of a match, as one row of the lives CSV: from the match start, a
// revive or an again, to a death or the end of the match (censored).
struct LifeRow {
  CellKey cell;
  std::uint32_t seed = 0;
  int life = 1;  // from 1, in the match
  std::int64_t startMs = 0;
  std::int64_t secondsMs = 0;
  bool died = false;
  std::string cause;  // what killed it; empty for a life still going at the end
};

// What one minute of match time holds, as counts that add up over matches.
struct MinuteCounts {
  std::int64_t matches = 0;   // that lasted into the minute
  std::int64_t playMs = 0;    // match time in it
  std::int64_t atRiskMs = 0;  // time alive in it
  std::int64_t deaths = 0;
  std::int64_t kills = 0;

  void Merge(const MinuteCounts& other);
  double hazardPerMinute() const;  // deaths per minute alive; NaN with no time alive
  double killsPerMinute() const;   // kills per minute of match; NaN with no match time
};

// A match as the three tables hold it.
struct MatchRecord {
  StudyRow row;
  std::vector<LifeRow> lives;
  std::vector<MinuteCounts> minutes;  // minute 0 first
};
// Needs the match's events (MatchHooks::keepEvents) for the kills by minute.
MatchRecord RecordMatch(const MatchResult& result, const CellKey& cell);

// Milliseconds of game time, as every table keeps them.
std::int64_t Milliseconds(double seconds);

// One cell's figures over its matches. Sums of whole numbers and counts only,
// so that the same matches give the same figures whatever order they arrive
// in and however they were split.
struct CellTally {
  CellKey cell;
  std::int64_t matches = 0;
  std::int64_t livesListed = 0;  // the lives the match rows count
  Moments deaths, kills, killsPlain, killsJumping, killsBoss, score, coins;
  RatioMoments killsPerMs;  // kills and match milliseconds per match
  RatioMoments tapsPerFall;  // boss taps and boss falls per match
  SurvivalTable survival;
  std::map<std::string, std::int64_t> causes;
  std::vector<MinuteCounts> minutes;

  void Add(const StudyRow& row);
  void Add(const LifeRow& life);
  void Add(std::size_t minute, const MinuteCounts& counts);
  void Merge(const CellTally& other);
};

// Every cell of a study, in the order outputs list them.
struct StudyTally {
  std::map<CellKey, CellTally> cells;

  CellTally& Cell(const CellKey& key);
  void Add(const MatchRecord& match);
  void Merge(const StudyTally& other);
  std::int64_t matches() const;
};

// One variant of the scene data a study runs.
struct StudyVariant {
  std::string name = "base";
  std::optional<std::string> sceneDir;  // unset: the built-in scenes (or --scenes)
};

// The grid a study runs: every level × mode × skill × variant × seed, in the
// order outputs list them, so that rows stream out already sorted.
struct StudyGrid {
  std::vector<StudyVariant> variants{StudyVariant{}};
  std::vector<std::string> levels{"forest"};
  std::vector<std::string> modes{"classic"};
  std::vector<double> skills{0.7};
  std::uint32_t firstSeed = 1, lastSeed = 1;
  double seconds = 60;

  std::size_t size() const;
  struct Match {
    CellKey cell;
    MatchSetup setup;
  };
  Match At(std::size_t index) const;
};

// Parses "A..B" or "A"; false when it is neither.
bool ParseSeeds(const std::string& text, std::uint32_t& first, std::uint32_t& last);
// Where a level or a mode comes in the listing order; past the end when unknown.
int LevelOrder(const std::string& level);
int ModeOrder(const std::string& mode);

// The three tables: one header line, and one line a row.
extern const char* const kMatchCsvHeader;
extern const char* const kLivesCsvHeader;
extern const char* const kMinutesCsvHeader;
std::string CsvLine(const StudyRow& row);
std::string CsvLine(const LifeRow& life);
std::string MinutesCsv(const StudyTally& tally);

// What one CSV a study wrote holds; which table it is is told by its header.
struct StudyCsv {
  std::vector<StudyRow> rows;
  std::vector<LifeRow> lives;
  std::vector<std::pair<CellKey, std::pair<std::size_t, MinuteCounts>>> minutes;
};
// Throws CommandError (exit 2) naming `name` and the line for anything that
// is not such a table (a cause that is not UTF-8 included).
StudyCsv ReadStudyCsv(const std::string& text, const std::string& name);

// True for a variant name a file name and a CSV cell can carry as it stands.
bool IsVariantName(const std::string& name);

std::string StudyTable(const StudyTally& tally);
nlohmann::ordered_json StudyJson(const StudyTally& tally);

// How the intervals are made, for the help, the summary and the JSON.
inline constexpr const char* kIntervalMethod =
    "95% intervals: Student's t for means per match, the delta method for ratios (kills per minute, taps per fall), "
    "Kaplan-Meier with Greenwood's variance on the log-log scale for survival; variants are compared with the first "
    "by the log-rank test (survival) and Welch's t test (kills, deaths)";

}  // namespace gloamrest::app
