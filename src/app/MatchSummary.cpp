/*
 * Turns a finished MatchResult into output: an ordered JSON object, a block of English lines or,
 * for a single event, one compact JSON line. The functions read only the values passed in and
 * touch neither the engine nor a file, so they work after the match is gone. The JSON and the text
 * are built separately from the same result, so a field added to one does not appear in the other.
 * The JSON rounds its times through Rounded, while the text leaves rounding to its format strings.
 */
#include "app/MatchSummary.h"

#include <cmath>

#include <fmt/format.h>

namespace gloamrest::app {
namespace {

// Uses find because the map is const and a kind may have no entry; a missing kind counts as 0.
int KillsOf(const MatchResult& r, const char* kind) {
  const auto it = r.killsByKind.find(kind);
  return it == r.killsByKind.end() ? 0 : it->second;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

}  // namespace

// 1.23456 becomes 1235 and then 1.235. Health, positions and volumes pass through here too: a
// float 0.7 widened to double would otherwise print as 0.699999988.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// ordered_json keeps keys in insertion order, so the order of these assignments is the order of
// the output.
nlohmann::ordered_json SummaryJson(const MatchResult& r) {
  nlohmann::ordered_json out;
  out["level"] = r.setup.level;
  out["mode"] = r.setup.mode;
  out["seed"] = r.setup.seed;
  out["botSkill"] = r.setup.botSkill;
  out["gameSeconds"] = Rounded(r.gameSeconds);
  out["frames"] = r.frames;
  out["score"] = r.score;
  out["scoreIs"] = kScoreMeaning;
  out["bestScore"] = r.bestScore;
  // The total is r.kills as counted by the report, not a sum of the three kinds.
  out["kills"] = {{"plain", KillsOf(r, "plain")},
                  {"jumping", KillsOf(r, "jumping")},
                  {"boss", KillsOf(r, "boss")},
                  {"total", r.kills}};
  out["deaths"] = r.deaths;
  out["revives"] = r.revives;
  out["pickups"] = r.pickups;
  out["skillsUsed"] = r.skillsUsed;
  out["grabsBroken"] = r.grabsBroken;
  out["coinsEarned"] = r.coinsEarned;
  out["hitsTaken"] = r.hitsTaken;
  out["spawns"] = r.spawns;
  // Creating the array first makes a match without deaths print [] instead of leaving the key out.
  out["deathTimes"] = nlohmann::ordered_json::array();
  for (double t : r.deathTimes) out["deathTimes"].push_back(Rounded(t));
  // Holds causes for ended lives only: lives that went died, died, alive give two causes here but
  // three entries under "lives".
  out["deathCauses"] = nlohmann::ordered_json::array();
  for (const Life& l : r.lives)
    if (l.died) out["deathCauses"].push_back(l.cause);
  out["lives"] = nlohmann::ordered_json::array();
  // The cause key is present for every life and null for one still going; both arms are wrapped in
  // ordered_json because the conditional needs one common type.
  for (const Life& l : r.lives)
    out["lives"].push_back({{"start", Rounded(l.start)},
                            {"seconds", Rounded(l.seconds)},
                            {"endedBy", l.died ? "death" : "end of match"},
                            {"cause", l.died ? nlohmann::ordered_json(l.cause) : nlohmann::ordered_json(nullptr)}});
  out["bossTapsPerFall"] = r.bossTapsPerFall;
  out["settings"] = {{"energy", r.settings.energy},
                     {"effects", r.settings.effects},
                     {"shadows", r.settings.shadows},
                     {"frameRateCap", r.settings.frameRateCap},
                     {"masterVolume", Rounded(r.settings.masterVolume)},
                     {"musicVolume", Rounded(r.settings.musicVolume)}};
  return out;
}

// Each line brings its own newline, the last one included, so a caller prints the text without
// adding one.
std::string SummaryText(const MatchResult& r) {
  std::string out;
  out += fmt::format("Level {} ({}), mode {}, seed {}, bot skill {:.2f}.\n", r.setup.level, r.scene, r.setup.mode,
                     r.setup.seed, r.setup.botSkill);
  out += fmt::format("Ran {} frames: {:.2f} s of game time.\n", r.frames, r.gameSeconds);
  out += fmt::format("Score {} (best {}); the score is {}.\n", r.score, r.bestScore, kScoreMeaning);
  out += fmt::format("Kills: {} plain, {} jumping, {} boss ({} in all).\n", KillsOf(r, "plain"),
                     KillsOf(r, "jumping"), KillsOf(r, "boss"), r.kills);
  out += fmt::format("Deaths {}, revives {}, pickups {}, skills used {}, grabs broken {}, coins earned {}.\n", r.deaths,
                     r.revives, r.pickups, r.skillsUsed, r.grabsBroken, r.coinsEarned);
  std::vector<std::string> lives;
  for (const Life& l : r.lives)
    lives.push_back(l.died ? fmt::format("{:.2f} s ({})", l.seconds, l.cause)
                           : fmt::format("{:.2f} s (alive at the end)", l.seconds));
  out += fmt::format("Lives: {}.\n", Joined(lives));
  // The map iterates in key order, so the list is sorted by name whatever order the spawns came
  // in.
  std::vector<std::string> spawns;
  for (const auto& [name, count] : r.spawns) spawns.push_back(fmt::format("{} {}", count, name));
  out += "Spawned: " + (spawns.empty() ? std::string("nothing") : Joined(spawns)) +
         ". Hits taken: " + std::to_string(r.hitsTaken) + ".\n";
  std::vector<std::string> taps;
  for (int n : r.bossTapsPerFall) taps.push_back(std::to_string(n));
  // The vector holds one tap count per fall, so its size is the number of bosses: {12, 9} reads "2
  // (taps each: 12, 9)".
  out += fmt::format("Bosses tapped down: {}{}.\n", r.bossTapsPerFall.size(),
                     taps.empty() ? "" : " (taps each: " + Joined(taps) + ")");
  out += fmt::format("Played with energy {}, effects {}, shadows {}, frame-rate cap {}, master volume {:.2f}, "
                     "music volume {:.2f}.\n",
                     r.settings.energy, r.settings.effects ? "on" : "off", r.settings.shadows ? "on" : "off",
                     r.settings.frameRateCap, r.settings.masterVolume, r.settings.musicVolume);
  return out;
}

// Frame, time, event and hp are in every line; the other keys appear only when the event carries
// them, so a reader must allow for their absence.
std::string EventLine(const MatchEvent& e) {
  nlohmann::ordered_json line;
  line["frame"] = e.frame;
  line["time"] = Rounded(e.time);
  line["event"] = e.event;
  line["hp"] = Rounded(e.hp);
  if (!e.kind.empty()) line["kind"] = e.kind;
  if (e.hasPosition) line["position"] = {Rounded(e.position.x), Rounded(e.position.y), Rounded(e.position.z)};
  if (!e.order.empty()) line["order"] = e.order;
  if (!e.source.empty()) line["source"] = e.source;
  if (!e.skill.empty()) line["skill"] = e.skill;
  // A negative prize means none and leaves the key out; a prize of 0 is still written.
  if (e.prize >= 0) line["prize"] = {{"coins", e.prize}};
  if (!e.cause.empty()) line["cause"] = e.cause;
  // dump without an indent gives a single line and escapes newlines inside strings, which keeps
  // one event to a line.
  return line.dump();
}

}  // namespace gloamrest::app
