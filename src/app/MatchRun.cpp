#include "app/MatchRun.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <gloamrest/autoplay/AutoPlayer.h>
#include <gloamrest/autoplay/MenuRoute.h>
#include <gloamrest/economy/Coins.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/Score.h>
#include "app/Command.h"
#include "app/MenuSession.h"
#include "app/Replay.h"
#include "platform/services/MemoryPreferenceStore.h"

namespace gloamrest::app {
namespace {


AppliedSettings ReadAppliedSettings(gloam::Engine& engine) {
  AppliedSettings a;
  // A match that never had an energy named plays as Blue.
  a.energy = other::LevelManager::nameEnergy.value_or("Blue");
  a.effects = other::LevelManager::effects;
  a.shadows = other::LevelManager::shadows;
  a.frameRateCap = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : 60;
  a.masterVolume = engine.masterVolume();
  const gloam::SceneObject* music = engine.Find("Music");
  const auto* source = music ? music->GetComponent<gloam::AudioSource>() : nullptr;
  a.musicVolume = source ? source->volume : 0;
  return a;
}

gloam::EngineOptions OptionsFor(const AppContext& context, const Recording* replay) {
  gloam::EngineOptions options = context.MakeEngineOptions();
  if (!replay) return options;
  // A replay runs on the stored state it holds, in memory: the profile is left alone.
  options.profileDir.reset();
  options.settingsFile.reset();
  auto prefs = std::make_unique<gloam::MemoryPreferenceStore>();
  for (const auto& e : replay->prefs) {
    if (const auto* i = std::get_if<std::int32_t>(&e.value)) prefs->SetInt(e.key, *i);
    else if (const auto* f = std::get_if<float>(&e.value)) prefs->SetFloat(e.key, *f);
    else prefs->SetString(e.key, std::get<std::string>(e.value));
  }
  options.prefs = std::move(prefs);
  options.deviceId = replay->deviceId;
  gloam::Settings settings;
  settings.securePrefs = replay->securePrefs;
  options.settings = settings;
  return options;
}

}  // namespace

std::string CheckSetup(const MatchSetup& s) {
  if (!autoplay::FindLevel(s.level)) return "the level must be forest, winter or sea, not '" + s.level + "'";
  if (!autoplay::FindModeButton(s.mode)) return "the mode must be classic or bosses, not '" + s.mode + "'";
  if (!(s.seconds > 0) || s.seconds > 24 * 3600) return "--seconds must be more than 0 and at most a day of game time";
  if (!(s.botSkill >= 0 && s.botSkill <= 1)) return "--bot-skill must be between 0 and 1";
  return {};
}

MatchResult RunMatch(const AppContext& context, const MatchSetup& asked, MatchHooks hooks) {
  const MatchSetup setup = hooks.replay ? hooks.replay->setup : asked;
  if (const std::string problem = CheckSetup(setup); !problem.empty()) throw CommandError(problem, 2);
  gloam::EngineOptions options = OptionsFor(context, hooks.replay);
  options.seed = setup.seed;
  // A player's way in: the menu starts (applying the stored settings), the
  // mode button stores the mode, and the level button loads the level in the
  // background.
  MenuSession menu(std::move(options));
  gloam::Engine& engine = menu.engine();
  if (hooks.record) {
    hooks.record->setup = setup;
    hooks.record->deviceId = engine.deviceId();
    hooks.record->securePrefs = engine.settings().securePrefs;
    hooks.record->prefs = engine.prefs().entries();
  }
  MatchReport report(engine, hooks.keepEvents);
  const autoplay::LevelRoute& level = *autoplay::FindLevel(setup.level);
  menu.Press(autoplay::FindModeButton(setup.mode));
  menu.Press(level.button);
  if (!menu.RunUntil([&] { return engine.activeScene().name() == level.scene; }, autoplay::kLevelLoadPatience)) {
    // A background load logs why it failed; that sentence is the one to show.
    const auto& log = engine.log().entries();
    const auto error = std::find_if(log.rbegin(), log.rend(),
                                    [](const gloam::LogEntry& e) { return e.level == gloam::LogLevel::Error; });
    throw CommandError(error != log.rend()
                           ? fmt::format("the menu's {} button did not bring in the scene '{}': {}", setup.level,
                                         level.scene, error->text)
                           : fmt::format("the menu's {} button did not bring in the scene '{}'; see the log (-v), "
                                         "or check the scene data",
                                         setup.level, level.scene),
                       kExitBadInput);
  }
  report.BeginMatch();
  autoplay::AutoPlayer bot(engine, static_cast<float>(setup.botSkill), setup.seed);

  auto* scoreObject = engine.Find("Canvas/Score");
  auto* score = scoreObject ? scoreObject->GetComponent<GUIScripts::score>() : nullptr;
  auto* coinsObject = engine.Find("Coins");
  auto* coins = coinsObject ? coinsObject->GetComponent<GUIScripts::Coins>() : nullptr;

  const float step = engine.frameInterval();
  engine.Step(step);  // the scene's first steps load the balances
  const std::int32_t coinsAtStart = coins ? coins->getCoins() : 0;
  double nextProgress = 1;
  // Game time stands still on the end-of-life screen, so a real-time bound
  // ends a run that nobody can leave (a bot that cannot press again).
  const double realStart = engine.unscaledTime();
  while (report.MatchTime() < setup.seconds && engine.unscaledTime() - realStart < setup.seconds + 120) {
    const std::uint64_t frame = report.MatchFrames();
    if (hooks.replay)
      hooks.replay->input.Give(frame, engine.input());
    else
      bot.BeforeStep();
    if (hooks.record) hooks.record->input.Take(frame, engine.input());
    engine.Step(step);
    report.AfterStep();
    if (hooks.progress && report.MatchTime() >= nextProgress) {
      nextProgress += 1;
      hooks.progress(report.MatchTime(), score ? score->getCurrentScore() : 0, report.deathTimes.size(), report.kills);
    }
  }
  report.EndMatch();

  MatchResult r;
  r.setup = setup;
  r.scene = engine.activeScene().name();
  r.gameSeconds = report.MatchTime();
  r.frames = report.MatchFrames();
  // Leaving the match the way the game saves it: the score's own save, then the
  // quit notices (coins, stocks), all in one commit.
  gloam::PreferenceStore::Batch results{engine.prefs()};
  r.score = score ? score->getCurrentScore() : 0;
  if (score) score->SaveScore();
  r.bestScore = score ? score->getBestScore() : 0;
  r.coinsEarned = coins ? coins->getCoins() - coinsAtStart : 0;
  r.settings = ReadAppliedSettings(engine);
  engine.Quit();
  results.Commit();

  r.spawns = std::move(report.spawns);
  r.killsByKind = std::move(report.killsByKind);
  r.kills = report.kills;
  r.deaths = static_cast<int>(report.deathTimes.size());
  r.revives = report.revives;
  r.agains = report.agains;
  r.pickups = report.pickups;
  r.skillsUsed = report.skillsUsed;
  r.grabsBroken = report.grabsBroken;
  r.hitsTaken = report.hitsTaken;
  r.deathTimes = std::move(report.deathTimes);
  r.lives = std::move(report.lives);
  r.bossTapsPerFall = std::move(report.bossTapsPerFall);
  r.events = std::move(report.events);
  r.health = std::move(report.health);
  return r;
}

}  // namespace gloamrest::app
