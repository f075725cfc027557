#include "app/PlayCommand.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "autoplay/AutoPlayer.h"
#include "app/MatchReport.h"
#include "app/MenuSession.h"
#include "economy/Coins.h"
#include "match/LevelManager.h"
#include "match/Score.h"
#include "match/PlayerController.h"
#include "platform/engine/AudioSource.h"

namespace gloamrest::app {
namespace {

struct PlayOptions {
  std::string level = "forest";
  std::string mode = "classic";
  double seconds = 60;
  std::uint32_t seed = 1;
  double botSkill = 0.7;
  bool json = false;
  std::string eventsFile;
};

// Each level: the scene it loads and the menu button that loads it.
struct Level {
  const char* scene;
  const char* button;
};
const std::map<std::string, Level> kLevels{{"forest", {"game", "Canvas/Select/Forest"}},
                                           {"winter", {"wintergame", "Canvas/Select/Winter"}},
                                           {"sea", {"watergame", "Canvas/Select/Sea"}}};
const std::map<std::string, const char*> kModeButtons{{"classic", "Canvas/Select/Classic"},
                                                      {"bosses", "Canvas/Select/Bosses"}};
// Real seconds the menu may take to bring the level in.
constexpr float kLoadPatience = 30;

double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// The stored settings as the match took them up, so a run shows what a player saw.
struct AppliedSettings {
  std::string energy;
  bool effects = false;
  bool shadows = false;
  int frameRateCap = 0;
  float masterVolume = 0;
  float musicVolume = 0;
};

AppliedSettings ReadAppliedSettings(gloam::Engine& engine) {
  AppliedSettings a;
  // A match that never had an energy named plays as Blue.
  a.energy = other::LevelManager::nameEnergy.value_or("Blue");
  a.effects = other::LevelManager::effects;
  a.shadows = other::LevelManager::shadows;
  a.frameRateCap = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : 60;
  a.masterVolume = engine.MasterVolume();
  const gloam::SceneObject* music = engine.Find("Music");
  const auto* source = music ? music->GetComponent<gloam::AudioSource>() : nullptr;
  a.musicVolume = source ? source->volume : 0;
  return a;
}

void RunPlay(const AppContext& context, const PlayOptions& o) {
  if (!(o.seconds > 0) || o.seconds > 24 * 3600)
    throw CommandError("--seconds must be more than 0 and at most a day of game time");
  if (!(o.botSkill >= 0 && o.botSkill <= 1)) throw CommandError("--bot-skill must be between 0 and 1");
  gloam::EngineOptions options = context.MakeEngineOptions();
  options.seed = o.seed;
  // A player's way in: the menu starts (applying the stored settings), the
  // mode button stores the mode, and the level button loads the level in the
  // background.
  MenuSession menu(std::move(options));
  gloam::Engine& engine = menu.engine();
  MatchReport report(engine, o.eventsFile);
  const Level& level = kLevels.at(o.level);
  menu.Press(kModeButtons.at(o.mode));
  menu.Press(level.button);
  if (!menu.RunUntil([&] { return engine.ActiveScene().name() == level.scene; }, kLoadPatience))
    throw CommandError(fmt::format("the menu's {} button did not bring in the scene '{}'; see the log above, or "
                                   "check the scene data",
                                   o.level, level.scene));
  report.BeginMatch();
  autoplay::AutoPlayer bot(engine, static_cast<float>(o.botSkill), o.seed);

  auto* scoreObject = engine.Find("Canvas/Score");
  auto* score = scoreObject ? scoreObject->GetComponent<GUIScripts::score>() : nullptr;
  auto* coinsObject = engine.Find("Coins");
  auto* coins = coinsObject ? coinsObject->GetComponent<GUIScripts::Coins>() : nullptr;

  const bool progress = isatty(STDERR_FILENO) && !o.json;
  const float step = engine.FrameInterval();
  engine.Step(step);  // the scene's first steps load the balances
  const std::int32_t coinsAtStart = coins ? coins->getCoins() : 0;
  double nextProgress = 1;
  // Game time stands still on the end-of-life screen, so a real-time bound
  // ends a run that nobody can leave (a bot that cannot press again).
  const double realStart = engine.unscaledTime();
  while (report.MatchTime() < o.seconds && engine.unscaledTime() - realStart < o.seconds + 120) {
    bot.BeforeStep();
    engine.Step(step);
    report.AfterStep();
    if (progress && report.MatchTime() >= nextProgress) {
      nextProgress += 1;
      std::cerr << fmt::format("\r{:7.1f} s  score {:>10}  deaths {}  kills {}", report.MatchTime(),
                               score ? score->getCurrentScore() : 0, report.deathTimes.size(), report.kills)
                << std::flush;
    }
  }
  if (progress) std::cerr << "\n";

  // Leaving the match the way the game saves it: the score's own save, then the
  // quit notices (coins, stocks), all in one commit.
  gloam::PreferenceStore::Batch results{engine.Prefs()};
  const std::int32_t finalScore = score ? score->getCurrentScore() : 0;
  if (score) score->SaveScore();
  const std::int32_t best = score ? score->getBestScore() : 0;
  const std::int32_t coinsEarned = coins ? coins->getCoins() - coinsAtStart : 0;
  const AppliedSettings applied = ReadAppliedSettings(engine);
  engine.Quit();
  results.Commit();

  if (o.json) {
    nlohmann::ordered_json out;
    out["level"] = o.level;
    out["mode"] = o.mode;
    out["seed"] = o.seed;
    out["botSkill"] = o.botSkill;
    out["gameSeconds"] = Rounded(report.MatchTime());
    out["frames"] = report.MatchFrames();
    out["score"] = finalScore;
    out["bestScore"] = best;
    out["kills"] = {{"plain", report.killsByKind["plain"]},
                    {"jumping", report.killsByKind["jumping"]},
                    {"boss", report.killsByKind["boss"]},
                    {"total", report.kills}};
    out["deaths"] = report.deathTimes.size();
    out["revives"] = report.revives;
    out["pickups"] = report.pickups;
    out["skillsUsed"] = report.skillsUsed;
    out["grabsBroken"] = report.grabsBroken;
    out["coinsEarned"] = coinsEarned;
    out["hitsTaken"] = report.hitsTaken;
    out["spawns"] = report.spawns;
    out["deathTimes"] = nlohmann::ordered_json::array();
    for (double t : report.deathTimes) out["deathTimes"].push_back(Rounded(t));
    out["bossTapsPerFall"] = report.bossTapsPerFall;
    out["settings"] = {{"energy", applied.energy},
                       {"effects", applied.effects},
                       {"shadows", applied.shadows},
                       {"frameRateCap", applied.frameRateCap},
                       {"masterVolume", Rounded(applied.masterVolume)},
                       {"musicVolume", Rounded(applied.musicVolume)}};
    std::cout << out.dump() << "\n";
    return;
  }
  std::cout << fmt::format("Level {} ({}), mode {}, seed {}, bot skill {:.2f}.\n", o.level, engine.ActiveScene().name(),
                           o.mode, o.seed, o.botSkill);
  std::cout << fmt::format("Ran {} frames: {:.2f} s of game time.\n", report.MatchFrames(), report.MatchTime());
  std::cout << fmt::format("Score {} (best {}). Kills: {} plain, {} jumping, {} boss ({} in all).\n", finalScore, best,
                           report.killsByKind["plain"], report.killsByKind["jumping"], report.killsByKind["boss"],
                           report.kills);
  std::cout << fmt::format("Deaths {}, revives {}, pickups {}, skills used {}, grabs broken {}, coins earned {}.\n",
                           report.deathTimes.size(), report.revives, report.pickups, report.skillsUsed,
                           report.grabsBroken, coinsEarned);
  std::string spawns;
  for (const auto& [name, count] : report.spawns) spawns += fmt::format("{}{} {}", spawns.empty() ? "" : ", ", count, name);
  std::cout << "Spawned: " << (spawns.empty() ? "nothing" : spawns) << ". Hits taken: " << report.hitsTaken << ".\n";
  std::string taps;
  for (int n : report.bossTapsPerFall) taps += fmt::format("{}{}", taps.empty() ? "" : ", ", n);
  std::cout << fmt::format("Bosses tapped down: {}{}.\n", report.bossTapsPerFall.size(),
                           taps.empty() ? "" : " (taps each: " + taps + ")");
  std::cout << fmt::format("Played with energy {}, effects {}, shadows {}, frame-rate cap {}, master volume {:.2f}, "
                           "music volume {:.2f}.\n",
                           applied.energy, applied.effects ? "on" : "off", applied.shadows ? "on" : "off",
                           applied.frameRateCap, applied.masterVolume, applied.musicVolume);
}

}  // namespace

void AddPlayCommand(CLI::App& app, AppContext& context) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play", "Start in the menu, pick the mode and the level there, and run a headless match");
  play->add_option("--level", options->level, "forest, winter or sea")
      ->check(CLI::IsMember({"forest", "winter", "sea"}))
      ->capture_default_str();
  play->add_option("--mode", options->mode, "classic (mixed zombies) or bosses (bosses only)")
      ->check(CLI::IsMember({"classic", "bosses"}))
      ->capture_default_str();
  play->add_option("--seconds", options->seconds, "Game time to run, in seconds")->capture_default_str();
  play->add_option("--seed", options->seed, "Seed of the random generator")->capture_default_str();
  play->add_option("--bot-skill", options->botSkill, "The autoplayer's reaction and aim, 0 (weak) to 1 (strong)")
      ->capture_default_str();
  play->add_flag("--json", options->json, "Print the summary as one JSON object");
  play->add_option("--events", options->eventsFile, "Write one JSON line per hub event (frame, game time, name) to FILE");
  play->callback([&context, options] { RunPlay(context, *options); });
}

}  // namespace gloamrest::app
