/*
 * Turns finished matches into the records, tallies, CSV files and reports of a study. StudyGrid
 * numbers the matches to play, RecordMatch reduces each result to a row, its lives and its
 * per-minute counts, and StudyTally gathers these into one CellTally per variant, level, mode and
 * skill. Tallies can be merged, and ReadStudyCsv takes back the rows that the CSV writers produce.
 * StudyTable and StudyJson print from the same tally and compare each variant with the first one
 * in its grid cell. Times are held as whole milliseconds throughout, so sums and written files
 * stay exact.
 */
#include "app/Study.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>
#include <tuple>

#include <fmt/format.h>

#include "app/Command.h"

namespace gloamrest::app {

// The 24 columns are tied by position to CsvLine(StudyRow) and to the field indexes in
// ReadStudyCsv, so a column can only be added or moved in all three together.
const char* const kMatchCsvHeader =
    "variant,variantIndex,level,mode,skill,seed,gameSeconds,frames,score,bestScore,coins,deaths,revives,agains,"
    "pickups,skillsUsed,grabsBroken,kills,killsPlain,killsJumping,killsBoss,bossFalls,bossTaps,lives";
// Has 11 columns, of which the first five are the cell key that KeyText writes and ParseKey reads,
// as in the other two headers.
const char* const kLivesCsvHeader = "variant,variantIndex,level,mode,skill,seed,life,start,seconds,endedBy,cause";
const char* const kMinutesCsvHeader =
    "variant,variantIndex,level,mode,skill,minute,matches,playSeconds,atRiskSeconds,deaths,hazardPerMinute,kills,"
    "killsPerMinute";

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Milliseconds as the tables write them: exact, so that what is read is written back.
std::string SecondsText(std::int64_t ms) {
  // The sign is written separately because -500 / 1000 is 0 and would lose it: -500 gives "-0.500"
  // and 61234 gives "61.234".
  return fmt::format("{}{}.{:03}", ms < 0 ? "-" : "", std::abs(ms) / 1000, std::abs(ms) % 1000);
}

// Writes the fields without quotes, which suits variant names because IsVariantName admits no
// comma or quote.
std::string KeyText(const CellKey& c) {
  return fmt::format("{},{},{},{},{}", c.variant, c.variantIndex, c.level, c.mode, c.skill);
}

// UTF-8 without control characters: what a cause of death is, and what a
// summary or a JSON object can show as it stands.
bool IsPlainText(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // The lead byte gives the length of the sequence: 0xe2 starts three bytes. A stray
    // continuation byte such as 0x80 matches no pattern, gets 0 and is refused on the next line.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // Strips the length marker from the lead byte. For three bytes the mask is 0x7f >> 3 = 0x0f,
    // so 0xe2 contributes 2, and each following byte then adds six bits.
    std::uint32_t code = length == 1 ? c : c & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length: the bytes 0xc0 0x80 decode to 0, which is below the 0x80 a
    // two-byte form must reach, so they are refused.
    if (code < kLeast[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return false;
    i += length;
  }
  return true;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Quotes inside the field are doubled, which SplitFields undoes: the text a"b becomes "a""b"
  // with quotes around it.
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Splits one line into fields; false for a quote left open or stray text after one.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
  // Starts with one empty field, so an empty line counts as one field, "a,,b" as three, and a
  // comma at the end adds an empty last one.
  fields.assign(1, "");
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',') {
      fields.emplace_back();
    } else if (line[i] == '"' && fields.back().empty()) {
      // Steps past the opening quote and leaves `i` on the closing one, so the outer loop goes on
      // with the comma after it. Commas met in here are part of the text. A quote that does not
      // stand at the start of a field never gets here and is kept as an ordinary character.
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
          } else {
            break;
          }
        } else {
          fields.back() += line[i];
        }
      }
      if (i + 1 < line.size() && line[i + 1] != ',') return false;
    } else {
      fields.back() += line[i];
    }
  }
  return true;
}

// True only when the whole text is one number. stod throws on text that is no number or is out of
// range, hence the catch, and the finite test refuses "inf" and "nan". `value` may already be
// overwritten when the result is false, as with "1.5x", so callers must not use it then.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    try {
      std::size_t used = 0;
      value = static_cast<T>(std::stod(text, &used));
      return used == text.size() && std::isfinite(value);
    } catch (const std::exception&) {
      return false;
    }
  } else {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
  }
}

// Seconds written with any number of decimals, kept to the millisecond.
bool ParseSeconds(const std::string& text, std::int64_t& ms) {
  double seconds = 0;
  // The upper bound keeps seconds * 1000 well inside 64 bits for the rounding in Milliseconds.
  if (!ParseNumber(text, seconds) || seconds < 0 || seconds > 1e12) return false;
  ms = Milliseconds(seconds);
  return true;
}

// Reads f[0] to f[4] without checking the count, so the caller must test the size first.
// LevelOrder and ModeOrder double as validity checks: they return 3 and 2 for names they do not
// know.
bool ParseKey(const std::vector<std::string>& f, CellKey& key) {
  key.variant = f[0];
  key.level = f[2];
  key.mode = f[3];
  return IsVariantName(f[0]) && ParseNumber(f[1], key.variantIndex) && key.variantIndex >= 0 &&
         LevelOrder(f[2]) < 3 && ModeOrder(f[3]) < 2 && ParseNumber(f[4], key.skill) && key.skill >= 0 &&
         key.skill <= 1;
}

// A p-value to four significant digits, the same on every run.
double P(double p) { return std::isnan(p) ? p : std::stod(fmt::format("{:.4g}", p)); }
// Rounds to a number of decimals: 4.33333 with 3 digits becomes 4.333. NaN passes through
// unchanged, and nlohmann writes it to JSON as null, which is how a missing interval bound
// appears.
double R(double v, int digits = 3) {
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

nlohmann::ordered_json Json(const Estimate& e, int digits = 3) {
  return {{"mean", R(e.value, digits)}, {"low", R(e.low, digits)}, {"high", R(e.high, digits)}};
}
nlohmann::ordered_json Json(const Difference& d) {
  return {{"difference", R(d.value)}, {"low", R(d.low)}, {"high", R(d.high)}, {"p", P(d.p)}};
}

// "4.33 ±1.20": a mean and the half width of its interval.
std::string PlusMinus(const Estimate& e, int decimals) {
  // A NaN bound means that there were too few values for an interval, so the mean stands alone.
  if (std::isnan(e.low)) return fmt::format("{:.{}f}", e.value, decimals);
  return fmt::format("{:.{}f} ±{:.{}f}", e.value, decimals, (e.high - e.low) / 2, decimals);
}
std::string Bound(double v) { return std::isnan(v) ? std::string("-") : fmt::format("{:+.1f}", v); }
std::string PText(double p) { return std::isnan(p) ? std::string("-") : fmt::format("{:.3g}", p); }

// A dash marks an open bound, as in "45.2 s [40.0, -]". When the curve never fell to one half
// there is no median, and the text says "over 120.0 s" instead, with the lower bound added if
// there is one.
std::string MedianText(const MedianSurvival& m) {
  const std::string low = m.lowOpen ? "-" : fmt::format("{:.1f}", m.low);
  const std::string high = m.highOpen ? "-" : fmt::format("{:.1f}", m.high);
  if (!m.reached) return fmt::format("over {:.1f} s", m.over) + (m.lowOpen ? "" : fmt::format(" [{}, -]", low));
  return fmt::format("{:.1f} s [{}, {}]", m.seconds, low, high);
}

// Exactly one of "median" and "over" is a number and the other is null, depending on whether the
// curve reached one half.
nlohmann::ordered_json SurvivalJson(const SurvivalTable& table) {
  const MedianSurvival m = Median(table);
  nlohmann::ordered_json out;
  out["lives"] = table.lives();
  out["deaths"] = table.deaths();
  out["censored"] = table.censored();
  out["median"] = m.reached ? nlohmann::ordered_json(R(m.seconds)) : nlohmann::ordered_json(nullptr);
  out["over"] = m.reached ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(R(m.over));
  out["low"] = m.lowOpen ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(R(m.low));
  out["high"] = m.highOpen ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(R(m.high));
  out["text"] = MedianText(m);
  return out;
}

// The cell each variant is compared with: the first variant's in the same grid cell.
const CellTally* Reference(const StudyTally& tally, const CellTally& cell) {
  if (cell.cell.variantIndex == 0) return nullptr;
  // The result points into the tally's own map, so it is good only while that cell stays in the
  // tally. It is null when the first variant did not play this grid cell.
  for (const auto& [key, other] : tally.cells)
    if (key.variantIndex == 0 && key.SameGrid(cell.cell)) return &other;
  return nullptr;
}

// The base goes first in each call because Welch subtracts its first argument: a positive kills
// difference means that this variant had more than the first one.
nlohmann::ordered_json ComparisonJson(const CellTally& base, const CellTally& cell) {
  const Difference survival = MedianDifference(base.survival, cell.survival);
  const LogRank logRank = LogRankTest(base.survival, cell.survival);
  nlohmann::ordered_json out;
  out["against"] = base.cell.variant;
  out["survival"] = {{"medianDifference", R(survival.value)}, {"low", R(survival.low)},
                     {"high", R(survival.high)},          {"logRankChiSquare", R(logRank.chiSquare, 4)},
                     {"observedDeaths", R(logRank.observed)}, {"expectedDeaths", R(logRank.expected)},
                     {"p", P(logRank.p)}};
  out["kills"] = Json(Welch(base.kills, cell.kills));
  out["deaths"] = Json(Welch(base.deaths, cell.deaths));
  return out;
}

}  // namespace

// Sorts by level, mode and skill before the variant, so the variants of one grid cell stand next
// to each other. The names follow their ranks because unknown levels all share rank 3 and would
// otherwise count as the same key.
bool operator<(const CellKey& a, const CellKey& b) {
  return std::tuple(LevelOrder(a.level), a.level, ModeOrder(a.mode), a.mode, a.skill, a.variantIndex, a.variant) <
         std::tuple(LevelOrder(b.level), b.level, ModeOrder(b.mode), b.mode, b.skill, b.variantIndex, b.variant);
}

// Leaves the variant out, so that Reference can match cells across variants. The skill is compared
// exactly, which works when both sides took it from the same list or the same text.
bool CellKey::SameGrid(const CellKey& other) const {
  return level == other.level && mode == other.mode && skill == other.skill;
}

// Gives both the sorting order and a validity test: 3 stands for a level that is not known, and
// ParseKey refuses it. A new level has to move that limit too.
int LevelOrder(const std::string& level) {
  return level == "forest" ? 0 : level == "winter" ? 1 : level == "sea" ? 2 : 3;
}
int ModeOrder(const std::string& mode) { return mode == "classic" ? 0 : mode == "bosses" ? 1 : 2; }

// The allowed characters keep a name free of commas and quotes, which the CSV key depends on. The
// cast is needed because isalnum is undefined for negative char values.
bool IsVariantName(const std::string& name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
         }) && name != "." && name != "..";
}

// Rounds to the nearest millisecond, so 2.7184 s becomes 2718. Game times and parsed CSV times
// both pass through here and are therefore cut in the same way.
std::int64_t Milliseconds(double seconds) { return std::llround(seconds * 1000); }

void MinuteCounts::Merge(const MinuteCounts& o) {
  matches += o.matches;
  playMs += o.playMs;
  atRiskMs += o.atRiskMs;
  deaths += o.deaths;
  kills += o.kills;
}
// Deaths per minute of time at risk: 3 deaths in 90,000 ms give 3 * 60,000 / 90,000 = 2. Without
// any time at risk the rate is NaN, not 0, and the CSV leaves the field empty.
double MinuteCounts::hazardPerMinute() const {
  return atRiskMs > 0 ? static_cast<double>(deaths) * kMinuteMs / static_cast<double>(atRiskMs) : kNone;
}
double MinuteCounts::killsPerMinute() const {
  return playMs > 0 ? static_cast<double>(kills) * kMinuteMs / static_cast<double>(playMs) : kNone;
}

// Copies the counters into the row, then makes one slot per minute played and spreads play time,
// time at risk, deaths and kills over the slots. Each life also becomes a row of its own, numbered
// from 1 in the order the result lists them.
MatchRecord RecordMatch(const MatchResult& r, const CellKey& cell) {
  MatchRecord m;
  StudyRow& row = m.row;
  row.cell = cell;
  row.seed = r.setup.seed;
  row.gameMs = Milliseconds(r.gameSeconds);
  row.frames = static_cast<std::int64_t>(r.frames);
  row.score = r.score;
  row.bestScore = r.bestScore;
  row.coins = r.coinsEarned;
  row.deaths = r.deaths;
  row.revives = r.revives;
  row.agains = r.agains;
  row.pickups = r.pickups;
  row.skillsUsed = r.skillsUsed;
  row.grabsBroken = r.grabsBroken;
  row.kills = r.kills;
  // A kind that never occurred in the match has no entry in the map and counts as 0.
  auto kind = [&](const char* k) {
    const auto it = r.killsByKind.find(k);
    return it == r.killsByKind.end() ? 0 : it->second;
  };
  row.killsPlain = kind("plain");
  row.killsJumping = kind("jumping");
  row.killsBoss = kind("boss");
  row.bossFalls = static_cast<int>(r.bossTapsPerFall.size());
  // The sum over the falls, with their number just above; CellTally adds the two as a pair, from
  // which taps per fall is worked out.
  row.bossTaps = std::accumulate(r.bossTapsPerFall.begin(), r.bossTapsPerFall.end(), 0);
  row.lives = static_cast<int>(r.lives.size());

  const std::int64_t end = row.gameMs;
  // Rounds up, so 60,000 ms make one minute and 60,001 ms make two. The minimum of 1 gives even a
  // match of no length a slot, without which minuteOf would have no valid index to return.
  const std::size_t minutes = static_cast<std::size_t>(std::max<std::int64_t>(1, (end + kMinuteMs - 1) / kMinuteMs));
  m.minutes.resize(minutes);
  // The clamp matters at the very end: in a match of 120,000 ms an event at 120,000 would fall
  // into minute 2, but only 0 and 1 exist, so it counts in minute 1.
  auto minuteOf = [&](std::int64_t at) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(at / kMinuteMs, 0, static_cast<std::int64_t>(minutes) - 1));
  };
  for (std::size_t i = 0; i < minutes; ++i) {
    const std::int64_t from = static_cast<std::int64_t>(i) * kMinuteMs;
    m.minutes[i].matches = 1;
    // The last minute is usually partial: a match of 150,000 ms adds 60,000, 60,000 and 30,000.
    m.minutes[i].playMs = std::min(end, from + kMinuteMs) - from;
  }
  int number = 0;
  for (const Life& l : r.lives) {
    LifeRow life;
    life.cell = cell;
    life.seed = row.seed;
    life.life = ++number;
    life.startMs = Milliseconds(l.start);
    life.secondsMs = Milliseconds(l.seconds);
    life.died = l.died;
    if (l.died) life.cause = l.cause;
    const std::int64_t lifeEnd = life.startMs + life.secondsMs;
    // Splits the life over the minutes it touches. A life from 50,000 to 130,000 ms adds 10,000 to
    // minute 0, 60,000 to minute 1 and 10,000 to minute 2. Without the break, a minute starting
    // after the life's end would add a negative time.
    for (std::size_t i = minuteOf(life.startMs); i < minutes; ++i) {
      const std::int64_t from = static_cast<std::int64_t>(i) * kMinuteMs;
      if (from >= lifeEnd) break;
      m.minutes[i].atRiskMs += std::min(lifeEnd, from + kMinuteMs) - std::max(life.startMs, from);
    }
    // Only a death is counted. A life still going when the match ended adds its time at risk but
    // no event, which is what makes it censored.
    if (l.died) ++m.minutes[minuteOf(lifeEnd)].deaths;
    m.lives.push_back(std::move(life));
  }
  // The kills per minute come from the event list, whereas row.kills is the match's own counter.
  for (const MatchEvent& e : r.events)
    if (e.event == "KillZombieEvent") ++m.minutes[minuteOf(Milliseconds(e.time))].kills;
  return m;
}

void CellTally::Add(const StudyRow& r) {
  ++matches;
  // The number of lives the match row claims, kept apart from the lives that reach `survival`
  // through the other overload.
  livesListed += r.lives;
  deaths.Add(r.deaths);
  kills.Add(r.kills);
  killsPlain.Add(r.killsPlain);
  killsJumping.Add(r.killsJumping);
  killsBoss.Add(r.killsBoss);
  score.Add(r.score);
  coins.Add(r.coins);
  // Paired with milliseconds, so the reports scale the ratio by 60,000: 12 kills in 240,000 ms
  // come out as 3 kills per minute.
  killsPerMs.Add(r.kills, r.gameMs);
  tapsPerFall.Add(r.bossTaps, r.bossFalls);
}

void CellTally::Add(const LifeRow& life) {
  // A life that did not end in death still goes in, as censored, because leaving it out would make
  // lives look shorter than they are.
  survival.Add(life.secondsMs, life.died);
  if (life.died) ++causes[life.cause];
}

void CellTally::Add(std::size_t minute, const MinuteCounts& counts) {
  // Grows the list on demand, since matches in one cell can differ in length; minutes skipped on
  // the way start out empty.
  if (minutes.size() <= minute) minutes.resize(minute + 1);
  minutes[minute].Merge(counts);
}

void CellTally::Merge(const CellTally& o) {
  matches += o.matches;
  livesListed += o.livesListed;
  // Pairs each plain sum with its counterpart in the other tally. A new sum in Add(StudyRow) has
  // to be listed here too, or merged tallies would lose part of it.
  for (auto [mine, theirs] : {std::pair{&deaths, &o.deaths}, {&kills, &o.kills}, {&killsPlain, &o.killsPlain},
                              {&killsJumping, &o.killsJumping}, {&killsBoss, &o.killsBoss}, {&score, &o.score},
                              {&coins, &o.coins}})
    mine->Merge(*theirs);
  killsPerMs.Merge(o.killsPerMs);
  tapsPerFall.Merge(o.tapsPerFall);
  survival.Merge(o.survival);
  for (const auto& [cause, n] : o.causes) causes[cause] += n;
  // Goes through Add, so the two tallies may cover different numbers of minutes.
  for (std::size_t i = 0; i < o.minutes.size(); ++i) Add(i, o.minutes[i]);
}

// Finds the cell or creates it empty. The key is stored inside as well because Reference and the
// comparisons get only the cell and read the key from there.
CellTally& StudyTally::Cell(const CellKey& key) {
  CellTally& cell = cells[key];
  cell.cell = key;
  return cell;
}

void StudyTally::Add(const MatchRecord& match) {
  CellTally& cell = Cell(match.row.cell);
  cell.Add(match.row);
  for (const LifeRow& life : match.lives) cell.Add(life);
  for (std::size_t i = 0; i < match.minutes.size(); ++i) cell.Add(i, match.minutes[i]);
}

void StudyTally::Merge(const StudyTally& other) {
  for (const auto& [key, cell] : other.cells) Cell(key).Merge(cell);
}

std::int64_t StudyTally::matches() const {
  std::int64_t n = 0;
  for (const auto& [key, cell] : cells) n += cell.matches;
  return n;
}

// Both ends of the seed range count, so seeds 1 to 100 make 100 matches per combination. The
// subtraction is unsigned and needs firstSeed <= lastSeed, which ParseSeeds ensures for the ranges
// it accepts.
std::size_t StudyGrid::size() const {
  return variants.size() * levels.size() * modes.size() * skills.size() *
         (static_cast<std::size_t>(lastSeed - firstSeed) + 1);
}

// Reads the index like a number with mixed digits: the seed changes fastest, then variant, skill,
// mode and level. With 10 seeds from 1, 2 variants and 2 skills, index 25 gives seed 6 and leaves
// 2, which gives variant 0 and leaves 1, which gives the second skill. The index must be below
// size(), because the last step indexes the levels without a remainder.
StudyGrid::Match StudyGrid::At(std::size_t index) const {
  const std::size_t seeds = static_cast<std::size_t>(lastSeed - firstSeed) + 1;
  Match m;
  m.setup.seconds = seconds;
  m.setup.seed = firstSeed + static_cast<std::uint32_t>(index % seeds);
  index /= seeds;
  m.cell.variantIndex = static_cast<int>(index % variants.size());
  m.cell.variant = variants[index % variants.size()].name;
  index /= variants.size();
  m.setup.botSkill = m.cell.skill = skills[index % skills.size()];
  index /= skills.size();
  m.setup.mode = m.cell.mode = modes[index % modes.size()];
  index /= modes.size();
  m.setup.level = m.cell.level = levels[index];
  return m;
}

// "7" means the single seed 7 and "1..100" a range with both ends included. A reversed range such
// as "5..1" is refused. The outputs may have been changed even when the result is false.
bool ParseSeeds(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) return ParseNumber(text, first) && ((last = first), true);
  return ParseNumber(text.substr(0, dots), first) && ParseNumber(text.substr(dots + 2), last) && first <= last;
}

// The arguments must follow kMatchCsvHeader column by column; KeyText supplies the first five. The
// line break is part of the result.
std::string CsvLine(const StudyRow& r) {
  return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", KeyText(r.cell), r.seed,
                     SecondsText(r.gameMs), r.frames, r.score, r.bestScore, r.coins, r.deaths, r.revives, r.agains,
                     r.pickups, r.skillsUsed, r.grabsBroken, r.kills, r.killsPlain, r.killsJumping, r.killsBoss,
                     r.bossFalls, r.bossTaps, r.lives);
}

std::string CsvLine(const LifeRow& l) {
  // Only the cause goes through Field, because it is free text and may hold a comma.
  return fmt::format("{},{},{},{},{},{},{}\n", KeyText(l.cell), l.seed, l.life, SecondsText(l.startMs),
                     SecondsText(l.secondsMs), l.died ? "death" : "end", Field(l.cause));
}

std::string MinutesCsv(const StudyTally& tally) {
  std::string out = std::string(kMinutesCsvHeader) + "\n";
  // A rate that does not exist is written as an empty field, which ReadStudyCsv accepts in these
  // two columns.
  auto rate = [](double v) { return std::isnan(v) ? std::string() : fmt::format("{:.4f}", v); };
  for (const auto& [key, cell] : tally.cells)
    for (std::size_t i = 0; i < cell.minutes.size(); ++i) {
      const MinuteCounts& m = cell.minutes[i];
      out += fmt::format("{},{},{},{},{},{},{},{},{}\n", KeyText(key), i, m.matches, SecondsText(m.playMs),
                         SecondsText(m.atRiskMs), m.deaths, rate(m.hazardPerMinute()), m.kills,
                         rate(m.killsPerMinute()));
    }
  return out;
}

// The header line decides which kind of file this is, and it must match exactly apart from a
// carriage return at its end. Only one of the three lists in the result is filled. The first row
// that cannot be read stops the whole file with an error.
StudyCsv ReadStudyCsv(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  enum class Kind { Matches, Lives, Minutes } kind;
  if (line == kMatchCsvHeader) {
    kind = Kind::Matches;
  } else if (line == kLivesCsvHeader) {
    kind = Kind::Lives;
  } else if (line == kMinutesCsvHeader) {
    kind = Kind::Minutes;
  } else {
    throw CommandError("'" + name + "' is not a study CSV (its first line is not the header of study --csv, " +
                           "--lives-csv or --minutes-csv); give the files those wrote",
                       2);
  }
  StudyCsv csv;
  std::vector<std::string> f;
  for (int number = 2; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    bool ok = SplitFields(line, f);
    if (ok && kind == Kind::Matches) {
      StudyRow r;
      // The field count has to come first: the chain stops there for a short row, before ParseKey
      // or an index reaches past the end.
      ok = f.size() == 24 && ParseKey(f, r.cell) && ParseNumber(f[5], r.seed) && ParseSeconds(f[6], r.gameMs) &&
           ParseNumber(f[7], r.frames) && ParseNumber(f[8], r.score) && ParseNumber(f[9], r.bestScore) &&
           ParseNumber(f[10], r.coins) && ParseNumber(f[11], r.deaths) && ParseNumber(f[12], r.revives) &&
           ParseNumber(f[13], r.agains) && ParseNumber(f[14], r.pickups) && ParseNumber(f[15], r.skillsUsed) &&
           ParseNumber(f[16], r.grabsBroken) && ParseNumber(f[17], r.kills) && ParseNumber(f[18], r.killsPlain) &&
           ParseNumber(f[19], r.killsJumping) && ParseNumber(f[20], r.killsBoss) &&
           ParseNumber(f[21], r.bossFalls) && ParseNumber(f[22], r.bossTaps) && ParseNumber(f[23], r.lives) &&
           r.deaths >= 0 && r.lives >= 1 && r.kills >= 0 && r.bossFalls >= 0 && r.bossTaps >= 0;
      if (ok) csv.rows.push_back(std::move(r));
    } else if (ok && kind == Kind::Lives) {
      LifeRow l;
      // The last test ties the cause to the ending: a death must name one, and a life that was
      // still going must leave it empty.
      ok = f.size() == 11 && ParseKey(f, l.cell) && ParseNumber(f[5], l.seed) && ParseNumber(f[6], l.life) &&
           l.life >= 1 && ParseSeconds(f[7], l.startMs) && ParseSeconds(f[8], l.secondsMs) &&
           (f[9] == "death" || f[9] == "end") && IsPlainText(f[10]) && (f[9] == "death") == !f[10].empty();
      // Tests the size again because this line also runs after a failed check, when f[9] may not
      // exist.
      l.died = f.size() == 11 && f[9] == "death";
      if (ok) l.cause = f[10];
      if (ok) csv.lives.push_back(std::move(l));
    } else if (ok) {
      CellKey key;
      std::size_t minute = 0;
      MinuteCounts m;
      // Only receives the two rates so that their syntax is checked. The values are dropped, since
      // MinuteCounts works its rates out again from the counts.
      double rate = 0;
      // The limit of one day, 1,440 minutes, matters because CellTally::Add grows its list up to
      // this index, so a garbled number could ask for a huge one.
      ok = f.size() == 13 && ParseKey(f, key) && ParseNumber(f[5], minute) && minute < 24 * 60 &&
           ParseNumber(f[6], m.matches) && ParseSeconds(f[7], m.playMs) && ParseSeconds(f[8], m.atRiskMs) &&
           ParseNumber(f[9], m.deaths) && (f[10].empty() || ParseNumber(f[10], rate)) &&
           ParseNumber(f[11], m.kills) && (f[12].empty() || ParseNumber(f[12], rate)) && m.matches >= 0 &&
           m.deaths >= 0 && m.kills >= 0;
      if (ok) csv.minutes.push_back({key, {minute, m}});
    }
    if (!ok)
      throw CommandError(fmt::format("'{}' line {} is not a study row; write the file again with study", name, number),
                         2);
  }
  return csv;
}

std::string StudyTable(const StudyTally& tally) {
  bool variants = false;
  // The variant column and the variant names appear only when a second variant was played; a study
  // of one variant gets the narrower table.
  for (const auto& [key, cell] : tally.cells) variants |= key.variantIndex > 0;
  const std::string variantHead = variants ? fmt::format("{:<10} ", "variant") : "";
  std::string out = variantHead + fmt::format("{:<7} {:<8} {:>5} {:>7}  {:<26} {:>11}  {:>13}  {:<34}  {:>12}  {:>14}  "
                                              "{:>11}  {:>11}\n",
                                              "level", "mode", "skill", "matches", "median life [95%]",
                                              "deaths/cens", "deaths/match", "kills plain / jumping / boss",
                                              "kills/min", "score", "coins", "taps/fall");
  for (const auto& [key, c] : tally.cells) {
    const std::string kills = fmt::format("{} / {} / {}", PlusMinus(MeanInterval(c.killsPlain), 1),
                                          PlusMinus(MeanInterval(c.killsJumping), 1),
                                          PlusMinus(MeanInterval(c.killsBoss), 1));
    out += (variants ? fmt::format("{:<10} ", key.variant) : "") +
           fmt::format("{:<7} {:<8} {:>5} {:>7}  {:<26} {:>11}  {:>13}  {:<34}  {:>12}  {:>14}  {:>11}  {:>11}\n",
                       key.level, key.mode, key.skill, c.matches, MedianText(Median(c.survival)),
                       fmt::format("{}/{}", c.survival.deaths(), c.survival.censored()),
                       PlusMinus(MeanInterval(c.deaths), 2), kills, PlusMinus(RatioInterval(c.killsPerMs, 60000), 2),
                       PlusMinus(MeanInterval(c.score), 0), PlusMinus(MeanInterval(c.coins), 1),
                       PlusMinus(RatioInterval(c.tapsPerFall), 1));
  }
  out += "Median life: Kaplan-Meier, lives still going at the end counted as censored (\"over N s\": the curve stays "
         "above one half); deaths/cens: lives that died / were still going.\n";
  out += "Kills, deaths, score and coins are means per match, ± the half width of their 95% interval. The score is "
         "the game's counter at the end of each match (back to 0 only when a life ends on a new best).\n";
  out += std::string(kIntervalMethod) + ".\n";
  bool anyComparison = false;
  for (const auto& [key, c] : tally.cells) {
    const CellTally* base = Reference(tally, c);
    // Skips the first variant itself and cells that the first variant did not play.
    if (!base) continue;
    // Printed just before the first comparison, so a study without any has no empty heading; the
    // causes of death below use the same pattern.
    if (!anyComparison) out += "Compared with the first variant (difference [95%], p):\n";
    anyComparison = true;
    const Difference survival = MedianDifference(base->survival, c.survival);
    const Difference kills = Welch(base->kills, c.kills), deaths = Welch(base->deaths, c.deaths);
    out += fmt::format("  {} vs {}, {} {} {}: median life {} s [{}, {}] log-rank p {}; kills/match {} [{}, {}] p {}; "
                       "deaths/match {} [{}, {}] p {}\n",
                       key.variant, base->cell.variant, key.level, key.mode, key.skill, Bound(survival.value),
                       Bound(survival.low), Bound(survival.high), PText(survival.p), Bound(kills.value),
                       Bound(kills.low), Bound(kills.high), PText(kills.p), Bound(deaths.value), Bound(deaths.low),
                       Bound(deaths.high), PText(deaths.p));
  }
  bool any = false;
  for (const auto& [key, c] : tally.cells) {
    if (c.causes.empty()) continue;
    if (!any) out += "Causes of death:\n";
    any = true;
    std::string list;
    for (const auto& [cause, n] : c.causes) list += fmt::format("{}{} {}", list.empty() ? "" : ", ", n, cause);
    out += fmt::format("  {}{} {} {}: {}\n", variants ? key.variant + " " : "", key.level, key.mode, key.skill, list);
  }
  return out;
}

// Draws on the same tally as StudyTable, but rounds the figures with R and P instead of formatting
// them as text. Rates and bounds that do not exist are left as NaN and come out as null.
nlohmann::ordered_json StudyJson(const StudyTally& tally) {
  nlohmann::ordered_json out;
  out["matches"] = tally.matches();
  out["cells"] = nlohmann::ordered_json::array();
  for (const auto& [key, c] : tally.cells) {
    nlohmann::ordered_json cell;
    cell["variant"] = key.variant;
    cell["level"] = key.level;
    cell["mode"] = key.mode;
    cell["skill"] = key.skill;
    cell["matches"] = c.matches;
    cell["survival"] = SurvivalJson(c.survival);
    cell["deaths"] = Json(MeanInterval(c.deaths));
    cell["deathCauses"] = c.causes;
    cell["kills"] = {{"plain", Json(MeanInterval(c.killsPlain))},
                     {"jumping", Json(MeanInterval(c.killsJumping))},
                     {"boss", Json(MeanInterval(c.killsBoss))},
                     {"total", Json(MeanInterval(c.kills))}};
    cell["killsPerMinute"] = Json(RatioInterval(c.killsPerMs, 60000));
    cell["score"] = Json(MeanInterval(c.score));
    cell["coins"] = Json(MeanInterval(c.coins));
    cell["bossTapsPerFall"] = Json(RatioInterval(c.tapsPerFall));
    nlohmann::ordered_json minutes = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < c.minutes.size(); ++i) {
      const MinuteCounts& m = c.minutes[i];
      minutes.push_back({{"minute", i},
                         {"matches", m.matches},
                         {"atRiskSeconds", R(static_cast<double>(m.atRiskMs) / 1000)},
                         {"deaths", m.deaths},
                         {"hazardPerMinute", R(m.hazardPerMinute(), 4)},
                         {"kills", m.kills},
                         {"killsPerMinute", R(m.killsPerMinute(), 4)}});
    }
    cell["minutes"] = std::move(minutes);
    // The key is missing altogether when there is nothing to compare with, so a reader has to test
    // for it.
    if (const CellTally* base = Reference(tally, c)) cell["comparison"] = ComparisonJson(*base, c);
    out["cells"].push_back(std::move(cell));
  }
  out["intervals"] = kIntervalMethod;
  out["scoreIs"] = "the mean of each match's score: the game's counter at the end (back to 0 only when a life ends "
                   "on a new best)";
  return out;
}

}  // namespace gloamrest::app
