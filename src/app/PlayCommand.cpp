#include "app/PlayCommand.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/MatchRun.h"
#include "app/MatchSummary.h"
#include "app/Picture.h"
#include "app/Replay.h"
#include "app/TimelinePlot.h"

namespace gloamrest::app {
namespace {

struct PlayOptions {
  MatchSetup setup;
  std::string eventsFile;
  std::string timelineFile;
  std::string recordFile;
};

// A file to write, opened before the match so a bad path costs no match time.
std::ofstream OpenForWriting(const std::string& file, const char* what) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) throw CommandError(fmt::format("cannot write the {} '{}'; check the path", what, file), 2);
  return out;
}

void RunPlay(const AppContext& context, const PlayOptions& o) {
  if (const std::string problem = CheckSetup(o.setup); !problem.empty()) throw CommandError(problem, 2);
  std::ofstream events;
  if (!o.eventsFile.empty()) events = OpenForWriting(o.eventsFile, "events file");
  if (!o.timelineFile.empty()) Picture::CheckFile(o.timelineFile);
  Recording recording;

  MatchHooks hooks;
  hooks.keepEvents = events.is_open() || !o.timelineFile.empty();
  if (!o.recordFile.empty()) {
    OpenForWriting(o.recordFile, "replay file");  // a bad path fails before the match
    hooks.record = &recording;
  }
  const bool progress = isatty(STDERR_FILENO) && !context.json;
  if (progress)
    hooks.progress = [](double seconds, std::int32_t score, std::size_t deaths, int kills) {
      std::cerr << fmt::format("\r{:7.1f} s  score {:>10}  deaths {}  kills {}", seconds, score, deaths, kills)
                << std::flush;
    };
  const MatchResult result = RunMatch(context, o.setup, std::move(hooks));
  if (progress) std::cerr << "\n";

  if (events.is_open()) {
    for (const MatchEvent& e : result.events) events << EventLine(e) << "\n";
    if (!events.flush()) throw CommandError("could not finish the events file '" + o.eventsFile + "'", 2);
  }
  if (!o.recordFile.empty()) SaveRecording(recording, o.recordFile);
  std::vector<std::string> series;
  if (!o.timelineFile.empty()) series = DrawTimeline(result, o.timelineFile);
  if (context.json) {
    nlohmann::ordered_json out = SummaryJson(result);
    if (!o.timelineFile.empty()) out["timeline"] = {{"file", o.timelineFile}, {"series", series}};
    std::cout << out.dump() << "\n";
  } else {
    std::cout << SummaryText(result);
    if (!o.timelineFile.empty())
      std::cout << fmt::format("Timeline: {} series drawn to {}.\n", series.size(), o.timelineFile);
  }
}

}  // namespace

void AddPlayCommand(CLI::App& app, AppContext& context) {
  auto options = std::make_shared<PlayOptions>();
  MatchSetup& s = options->setup;
  CLI::App* play = app.add_subcommand(
      "play", "Start in the menu, pick the mode and the level there, and run a headless match");
  play->add_option("--level", s.level, "forest, winter or sea")
      ->check(CLI::IsMember({"forest", "winter", "sea"}))
      ->capture_default_str();
  play->add_option("--mode", s.mode, "classic (mixed zombies) or bosses (bosses only)")
      ->check(CLI::IsMember({"classic", "bosses"}))
      ->capture_default_str();
  play->add_option("--seconds", s.seconds, "Game time to run, in seconds")->capture_default_str();
  play->add_option("--seed", s.seed, "Seed of the random generator")->capture_default_str();
  play->add_option("--bot-skill", s.botSkill, "The autoplayer's reaction and aim, 0 (weak) to 1 (strong)")
      ->capture_default_str();
  play->add_flag("--json", context.json, "Print the summary as one JSON object");
  play->add_option("--events", options->eventsFile,
                   "Write one JSON line per event to FILE: frame, game time, health, and the zombie's kind and "
                   "position, the knock's order and source on kills, the skill, the prize or the cause of death");
  play->add_option("--timeline", options->timelineFile,
                   "Draw the match to FILE.svg or .png: health, spawns and kills by kind, skills, deaths and revives "
                   "on one time axis");
  play->add_option("--record", options->recordFile,
                   "Write a replay to FILE: the seed, the options, the stored state the match took up and the input "
                   "of every frame (gloamrest replay FILE plays it again)");
  play->callback([&context, options] { RunPlay(context, *options); });
}

}  // namespace gloamrest::app
