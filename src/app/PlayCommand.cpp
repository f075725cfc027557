#include "app/PlayCommand.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/MatchReport.h"
#include "match/PlayerController.h"
#include "economy/StoredKeys.h"
#include "platform/engine/Prefs.h"

namespace gloamrest::app {
namespace {

struct PlayOptions {
  std::string level = "forest";
  std::string mode = "classic";
  double seconds = 60;
  std::uint32_t seed = 1;
  bool json = false;
};

const std::map<std::string, std::string> kLevelScenes{{"forest", "game"}, {"winter", "wintergame"}, {"sea", "watergame"}};
const std::map<std::string, int> kModes{{"classic", 0}, {"bosses", 1}};

double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

void RunPlay(const AppContext& context, const PlayOptions& o) {
  if (!(o.seconds > 0) || o.seconds > 24 * 3600)
    throw CommandError("--seconds must be more than 0 and at most a day of game time");
  gloam::EngineOptions options = context.MakeEngineOptions();
  options.seed = o.seed;
  gloam::Engine engine{std::move(options)};
  MatchReport report(engine);

  // The menu's selection stores the mode before the game scene loads.
  gloam::Prefs::SetInt(keys::Mode, kModes.at(o.mode));
  engine.LoadScene(kLevelScenes.at(o.level));

  // Without a player nobody presses a button on the end-of-life screen, so
  // the run ends there or when the game time is up.
  const float step = engine.FrameInterval();
  bool frozen = false;
  while (engine.time() < o.seconds) {
    engine.Step(step);
    frozen = AI::PlayerController::isDead && engine.timeScale() == 0;
    if (frozen) break;
  }

  if (o.json) {
    nlohmann::ordered_json out;
    out["level"] = o.level;
    out["mode"] = o.mode;
    out["seed"] = o.seed;
    out["gameSeconds"] = Rounded(engine.time());
    out["frames"] = engine.frameCount();
    out["spawns"] = report.spawns;
    out["hitsTaken"] = report.hitsTaken;
    out["kills"] = {{"total", report.kills}};
    out["deaths"] = report.deathTimes.size();
    out["deathTimes"] = nlohmann::ordered_json::array();
    for (double t : report.deathTimes) out["deathTimes"].push_back(Rounded(t));
    out["endOfLifeScreen"] = frozen;
    std::cout << out.dump() << "\n";
    return;
  }
  std::cout << fmt::format("Level {} ({}), mode {}, seed {}.\n", o.level, engine.ActiveScene().name(), o.mode, o.seed);
  std::cout << fmt::format("Ran {} frames: {:.2f} s of game time.\n", engine.frameCount(), engine.time());
  std::string spawns;
  for (const auto& [name, count] : report.spawns) spawns += fmt::format("{}{} {}", spawns.empty() ? "" : ", ", count, name);
  std::cout << "Spawned: " << (spawns.empty() ? "nothing" : spawns) << ".\n";
  std::cout << fmt::format("Hits taken: {}. Kills: {}.\n", report.hitsTaken, report.kills);
  if (report.deathTimes.empty())
    std::cout << "The player survived.\n";
  else
    std::cout << fmt::format("The player died at {:.2f} s of game time{}.\n", report.deathTimes.front(),
                             frozen ? "; the end-of-life screen froze the game" : "");
}

}  // namespace

void AddPlayCommand(CLI::App& app, AppContext& context) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand("play", "Run a headless match in a game scene");
  play->add_option("--level", options->level, "forest, winter or sea")
      ->check(CLI::IsMember({"forest", "winter", "sea"}))
      ->capture_default_str();
  play->add_option("--mode", options->mode, "classic (mixed zombies) or bosses (bosses only)")
      ->check(CLI::IsMember({"classic", "bosses"}))
      ->capture_default_str();
  play->add_option("--seconds", options->seconds, "Game time to run, in seconds")->capture_default_str();
  play->add_option("--seed", options->seed, "Seed of the random generator")->capture_default_str();
  play->add_flag("--json", options->json, "Print the summary as one JSON object");
  play->callback([&context, options] { RunPlay(context, *options); });
}

}  // namespace gloamrest::app
