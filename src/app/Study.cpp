#include "app/Study.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <sstream>
#include <tuple>

#include <fmt/format.h>

#include "app/Command.h"

namespace gloamrest::app {
namespace {

constexpr const char* kHeader =
    "level,mode,skill,seed,gameSeconds,frames,score,bestScore,coins,deaths,revives,agains,pickups,skillsUsed,"
    "grabsBroken,kills,killsPlain,killsJumping,killsBoss,bossFalls,bossTaps,lifeSeconds,lastLifeSeconds,deathCauses";
constexpr std::size_t kColumns = 24;

// Seconds as the CSV holds them (to the millisecond), read back as the CSV reader would.
double Canonical(double seconds) { return std::stod(fmt::format("{:.3f}", seconds)); }

int Order(const std::string& value, std::initializer_list<const char*> order) {
  int i = 0;
  for (const char* v : order) {
    if (value == v) return i;
    ++i;
  }
  return i;
}

auto Key(const StudyRow& r) {
  return std::tuple(Order(r.level, {"forest", "winter", "sea"}), Order(r.mode, {"classic", "bosses"}), r.skill);
}

double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
double Spread(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double m = Mean(v);
  double sum = 0;
  for (double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}
template <class F>
double MeanOf(const StudyCell& c, F field) {
  std::vector<double> v;
  for (const StudyRow* r : c.rows) v.push_back(static_cast<double>(field(*r)));
  return Mean(v);
}
double TapsPerFall(const StudyCell& c) {
  long falls = 0, taps = 0;
  for (const StudyRow* r : c.rows) {
    falls += r->bossFalls;
    taps += r->bossTaps;
  }
  return falls ? static_cast<double>(taps) / static_cast<double>(falls) : 0;
}
std::map<std::string, int> Causes(const StudyCell& c) {
  std::map<std::string, int> causes;
  for (const StudyRow* r : c.rows)
    for (const std::string& cause : r->deathCauses) ++causes[cause];
  return causes;
}
double R(double v, int digits = 3) {
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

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
    return error == std::errc{} && end == text.data() + text.size();
  }
}

// UTF-8 without control characters: what a cause of death is, and what a
// summary or a JSON object can show as it stands.
bool IsPlainText(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? c : c & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return false;
    i += length;
  }
  return true;
}

}  // namespace

StudyRow StudyRow::From(const MatchResult& r) {
  StudyRow row;
  row.level = r.setup.level;
  row.mode = r.setup.mode;
  row.skill = r.setup.botSkill;
  row.seed = r.setup.seed;
  row.gameSeconds = Canonical(r.gameSeconds);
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
  auto kind = [&](const char* k) {
    const auto it = r.killsByKind.find(k);
    return it == r.killsByKind.end() ? 0 : it->second;
  };
  row.killsPlain = kind("plain");
  row.killsJumping = kind("jumping");
  row.killsBoss = kind("boss");
  row.bossFalls = static_cast<int>(r.bossTapsPerFall.size());
  row.bossTaps = std::accumulate(r.bossTapsPerFall.begin(), r.bossTapsPerFall.end(), 0);
  for (const Life& l : r.lives) {
    if (l.died) {
      row.lifeSeconds.push_back(Canonical(l.seconds));
      row.deathCauses.push_back(l.cause);
    } else {
      row.lastLifeSeconds = Canonical(l.seconds);
    }
  }
  return row;
}

std::vector<double> StudyCell::Survival() const {
  std::vector<double> v;
  for (const StudyRow* r : rows) v.insert(v.end(), r->lifeSeconds.begin(), r->lifeSeconds.end());
  return v;
}

std::vector<double> StudyCell::KillsPerMinute() const {
  std::vector<double> v;
  for (const StudyRow* r : rows) v.push_back(r->gameSeconds > 0 ? r->kills * 60.0 / r->gameSeconds : 0);
  return v;
}

std::size_t StudyGrid::size() const {
  return levels.size() * modes.size() * skills.size() * (static_cast<std::size_t>(lastSeed - firstSeed) + 1);
}

MatchSetup StudyGrid::At(std::size_t index) const {
  const std::size_t seeds = static_cast<std::size_t>(lastSeed - firstSeed) + 1;
  MatchSetup s;
  s.seconds = seconds;
  s.seed = firstSeed + static_cast<std::uint32_t>(index % seeds);
  index /= seeds;
  s.botSkill = skills[index % skills.size()];
  index /= skills.size();
  s.mode = modes[index % modes.size()];
  index /= modes.size();
  s.level = levels[index];
  return s;
}

bool ParseSeeds(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) return ParseNumber(text, first) && ((last = first), true);
  return ParseNumber(text.substr(0, dots), first) && ParseNumber(text.substr(dots + 2), last) && first <= last;
}

void SortRows(std::vector<StudyRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const StudyRow& a, const StudyRow& b) {
    return std::tuple_cat(Key(a), std::tuple(a.seed)) < std::tuple_cat(Key(b), std::tuple(b.seed));
  });
}

std::vector<StudyCell> Cells(const std::vector<StudyRow>& rows) {
  std::vector<StudyCell> cells;
  for (const StudyRow& r : rows) {
    if (cells.empty() || cells.back().level != r.level || cells.back().mode != r.mode || cells.back().skill != r.skill)
      cells.push_back({r.level, r.mode, r.skill, {}});
    cells.back().rows.push_back(&r);
  }
  return cells;
}

void WriteCsv(std::ostream& out, const std::vector<StudyRow>& rows) {
  out << kHeader << "\n";
  for (const StudyRow& r : rows) {
    std::string lives, causes;
    for (double s : r.lifeSeconds) lives += fmt::format("{}{:.3f}", lives.empty() ? "" : ";", s);
    for (const std::string& c : r.deathCauses) causes += (causes.empty() ? "" : ";") + c;
    out << fmt::format("{},{},{},{},{:.3f},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{:.3f},{}\n", r.level,
                       r.mode, r.skill, r.seed, r.gameSeconds, r.frames, r.score, r.bestScore, r.coins, r.deaths,
                       r.revives, r.agains, r.pickups, r.skillsUsed, r.grabsBroken, r.kills, r.killsPlain,
                       r.killsJumping, r.killsBoss, r.bossFalls, r.bossTaps, lives, r.lastLifeSeconds, causes);
  }
}

std::vector<StudyRow> ReadCsv(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader)
    throw CommandError("'" + name + "' is not a study CSV (its first line is not the study's header); give the " +
                           "files that study --csv wrote",
                       2);
  std::vector<StudyRow> rows;
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    const std::vector<std::string> f = Split(line, ',');
    StudyRow r;
    bool ok = f.size() == kColumns;
    if (ok) {
      r.level = f[0];
      r.mode = f[1];
      ok = ParseNumber(f[2], r.skill) && ParseNumber(f[3], r.seed) && ParseNumber(f[4], r.gameSeconds) &&
           ParseNumber(f[5], r.frames) && ParseNumber(f[6], r.score) && ParseNumber(f[7], r.bestScore) &&
           ParseNumber(f[8], r.coins) && ParseNumber(f[9], r.deaths) && ParseNumber(f[10], r.revives) &&
           ParseNumber(f[11], r.agains) && ParseNumber(f[12], r.pickups) && ParseNumber(f[13], r.skillsUsed) &&
           ParseNumber(f[14], r.grabsBroken) && ParseNumber(f[15], r.kills) && ParseNumber(f[16], r.killsPlain) &&
           ParseNumber(f[17], r.killsJumping) && ParseNumber(f[18], r.killsBoss) && ParseNumber(f[19], r.bossFalls) &&
           ParseNumber(f[20], r.bossTaps) && ParseNumber(f[22], r.lastLifeSeconds);
      if (ok && !f[21].empty())
        for (const std::string& s : Split(f[21], ';')) ok = ok && ParseNumber(s, r.lifeSeconds.emplace_back());
      if (ok && !f[23].empty()) r.deathCauses = Split(f[23], ';');
      for (const std::string& cause : r.deathCauses) ok = ok && IsPlainText(cause);
      // Kept to the millisecond, as written: a merge of a merge gives the same summary.
      r.gameSeconds = Canonical(r.gameSeconds);
      r.lastLifeSeconds = Canonical(r.lastLifeSeconds);
      for (double& s : r.lifeSeconds) s = Canonical(s);
      ok = ok && r.lifeSeconds.size() == r.deathCauses.size() && Order(r.level, {"forest", "winter", "sea"}) < 3 &&
           Order(r.mode, {"classic", "bosses"}) < 2;
    }
    if (!ok)
      throw CommandError(fmt::format("'{}' line {} is not a study row; write the file again with study --csv", name,
                                     number),
                         2);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string StudyTable(const std::vector<StudyCell>& cells) {
  std::string out = fmt::format("{:<7} {:<8} {:>5} {:>7}  {:>24}  {:>6}  {:>22}  {:>8}  {:>6}  {:>9}\n", "level",
                                "mode", "skill", "matches", "survival/life s (lives)", "deaths",
                                "kills plain/jump/boss", "score", "coins", "taps/fall");
  for (const StudyCell& c : cells) {
    const std::vector<double> survival = c.Survival();
    const std::string life = survival.empty() ? std::string("no deaths")
                                              : fmt::format("{:.1f} +/- {:.1f} ({})", Mean(survival),
                                                            Spread(survival), survival.size());
    const std::string kills =
        fmt::format("{:.1f}/{:.1f}/{:.1f}", MeanOf(c, [](const StudyRow& r) { return r.killsPlain; }),
                    MeanOf(c, [](const StudyRow& r) { return r.killsJumping; }),
                    MeanOf(c, [](const StudyRow& r) { return r.killsBoss; }));
    out += fmt::format("{:<7} {:<8} {:>5} {:>7}  {:>24}  {:>6.2f}  {:>22}  {:>8.0f}  {:>6.1f}  {:>9.1f}\n", c.level,
                       c.mode, c.skill, c.rows.size(), life, MeanOf(c, [](const StudyRow& r) { return r.deaths; }),
                       kills, MeanOf(c, [](const StudyRow& r) { return r.score; }),
                       MeanOf(c, [](const StudyRow& r) { return r.coins; }), TapsPerFall(c));
  }
  out += "Survival is per life that ended in a death (mean +/- spread); kills, deaths, score and coins are per match.\n";
  out += "The score is the game's counter at the end of each match (back to 0 only when a life ends on a new best).\n";
  bool any = false;
  for (const StudyCell& c : cells) {
    const auto causes = Causes(c);
    if (causes.empty()) continue;
    if (!any) out += "Causes of death:\n";
    any = true;
    std::string list;
    for (const auto& [cause, n] : causes) list += fmt::format("{}{} {}", list.empty() ? "" : ", ", n, cause);
    out += fmt::format("  {} {} {}: {}\n", c.level, c.mode, c.skill, list);
  }
  return out;
}

nlohmann::ordered_json StudyJson(const std::vector<StudyCell>& cells) {
  nlohmann::ordered_json out;
  std::size_t matches = 0;
  for (const StudyCell& c : cells) matches += c.rows.size();
  out["matches"] = matches;
  out["cells"] = nlohmann::ordered_json::array();
  for (const StudyCell& c : cells) {
    const std::vector<double> survival = c.Survival();
    nlohmann::ordered_json cell;
    cell["level"] = c.level;
    cell["mode"] = c.mode;
    cell["skill"] = c.skill;
    cell["matches"] = c.rows.size();
    cell["survivalPerLife"] = {{"lives", survival.size()},
                               {"mean", R(Mean(survival))},
                               {"spread", R(Spread(survival))},
                               {"min", survival.empty() ? 0 : *std::min_element(survival.begin(), survival.end())},
                               {"max", survival.empty() ? 0 : *std::max_element(survival.begin(), survival.end())}};
    cell["deaths"] = R(MeanOf(c, [](const StudyRow& r) { return r.deaths; }));
    cell["deathCauses"] = Causes(c);
    cell["kills"] = {{"plain", R(MeanOf(c, [](const StudyRow& r) { return r.killsPlain; }))},
                     {"jumping", R(MeanOf(c, [](const StudyRow& r) { return r.killsJumping; }))},
                     {"boss", R(MeanOf(c, [](const StudyRow& r) { return r.killsBoss; }))},
                     {"total", R(MeanOf(c, [](const StudyRow& r) { return r.kills; }))}};
    cell["killsPerMinute"] = R(Mean(c.KillsPerMinute()));
    cell["score"] = R(MeanOf(c, [](const StudyRow& r) { return r.score; }));
    cell["coins"] = R(MeanOf(c, [](const StudyRow& r) { return r.coins; }));
    cell["bossTapsPerFall"] = R(TapsPerFall(c));
    out["cells"].push_back(std::move(cell));
  }
  out["scoreIs"] = "the mean of each match's score: the game's counter at the end (back to 0 only when a life ends "
                   "on a new best)";
  return out;
}

}  // namespace gloamrest::app
