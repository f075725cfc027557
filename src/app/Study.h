#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MatchRun.h"

namespace gloamrest::app {

// One match of a study, as one row of its CSV: numbers as the CSV holds them,
// so a summary made from the rows of merged slices equals the study's own.
struct StudyRow {
  std::string level, mode;
  double skill = 0;
  std::uint32_t seed = 0;
  double gameSeconds = 0;
  std::int64_t frames = 0;
  std::int64_t score = 0, bestScore = 0, coins = 0;
  int deaths = 0, revives = 0, agains = 0, pickups = 0, skillsUsed = 0, grabsBroken = 0;
  int kills = 0, killsPlain = 0, killsJumping = 0, killsBoss = 0;
  int bossFalls = 0, bossTaps = 0;
  std::vector<double> lifeSeconds;  // lives that ended in a death
  double lastLifeSeconds = 0;       // the life still going at the end (0 when the match ended on a death screen)
  std::vector<std::string> deathCauses;

  static StudyRow From(const MatchResult& r);
};

// One cell of the grid: a level, a mode and a skill, over its seeds.
struct StudyCell {
  std::string level, mode;
  double skill = 0;
  std::vector<const StudyRow*> rows;

  std::vector<double> Survival() const;  // every life that ended in a death
  std::vector<double> KillsPerMinute() const;  // one per match
};

// The grid a study runs: every level × mode × skill × seed, in that order.
struct StudyGrid {
  std::vector<std::string> levels{"forest"};
  std::vector<std::string> modes{"classic"};
  std::vector<double> skills{0.7};
  std::uint32_t firstSeed = 1, lastSeed = 1;
  double seconds = 60;

  std::size_t size() const;
  MatchSetup At(std::size_t index) const;
};

// Parses "A..B" or "A"; false when it is neither.
bool ParseSeeds(const std::string& text, std::uint32_t& first, std::uint32_t& last);

// Sorts rows the one way every summary lists them: level, mode, skill, seed.
void SortRows(std::vector<StudyRow>& rows);
// Groups sorted rows into cells, in the same order.
std::vector<StudyCell> Cells(const std::vector<StudyRow>& rows);

void WriteCsv(std::ostream& out, const std::vector<StudyRow>& rows);
// Reads rows written by WriteCsv; throws CommandError (exit 2) naming `name`
// and the line when they are not such rows (a cause that is not UTF-8 too).
std::vector<StudyRow> ReadCsv(const std::string& text, const std::string& name);

std::string StudyTable(const std::vector<StudyCell>& cells);
nlohmann::ordered_json StudyJson(const std::vector<StudyCell>& cells);

}  // namespace gloamrest::app
