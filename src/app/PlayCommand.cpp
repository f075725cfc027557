#include "app/PlayCommand.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "economy/StoredKeys.h"
#include "match/LevelManager.h"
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

void RunPlay(const AppContext& context, const PlayOptions& o) {
  if (!(o.seconds > 0) || o.seconds > 24 * 3600)
    throw CommandError("--seconds must be more than 0 and at most a day of game time");
  gloam::EngineOptions options = context.MakeEngineOptions();
  options.seed = o.seed;
  gloam::Engine engine{std::move(options)};

  // The menu's selection stores the mode before the game scene loads.
  gloam::Prefs::SetInt(keys::Mode, kModes.at(o.mode));
  engine.LoadScene(kLevelScenes.at(o.level));

  const double step = engine.FrameInterval();
  while (engine.time() < o.seconds && engine.unscaledTime() < o.seconds + 1) engine.Step(static_cast<float>(step));

  const auto energy = other::LevelManager::nameEnergy.value_or("Blue");
  if (o.json) {
    nlohmann::ordered_json out;
    out["level"] = o.level;
    out["mode"] = o.mode;
    out["seed"] = o.seed;
    out["scene"] = engine.ActiveScene().name();
    out["gameSeconds"] = std::round(engine.time() * 1000.0) / 1000.0;
    out["frames"] = engine.frameCount();
    out["levelContext"] = {{"level", other::ToString(other::LevelManager::currentLevel)},
                           {"mode", other::LevelManager::mode},
                           {"effects", other::LevelManager::effects},
                           {"shadows", other::LevelManager::shadows},
                           {"energy", energy}};
    std::cout << out.dump() << "\n";
    return;
  }
  std::cout << fmt::format(
      "Played scene '{}' (level {}, mode {}, effects {}, shadows {}, energy {}).\n"
      "Ran {} frames: {:.2f} s of game time.\n"
      "The scene holds the level context only; zombies and the player arrive with the match core.\n",
      engine.ActiveScene().name(), other::ToString(other::LevelManager::currentLevel), o.mode,
      other::LevelManager::effects ? "on" : "off", other::LevelManager::shadows ? "on" : "off", energy,
      engine.frameCount(), engine.time());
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
