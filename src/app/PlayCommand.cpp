/*
 * Registers the play subcommand and runs it. Parsing fills a shared PlayOptions, and the callback
 * hands it to RunPlay, which validates the options and output paths, sets the profile and scene
 * paths through OnProfile, calls tools::Play and prints the summary. Progress goes to stderr and
 * the summary to stdout, so the summary can be piped on its own.
 */
#include "app/PlayCommand.h"

#include <unistd.h>

#include <iostream>
#include <optional>

#include <fmt/format.h>

#include <gloamrest/tools/Play.h>
#include "app/Command.h"
#include "app/Picture.h"
#include "app/ToolErrors.h"
#include "platform/services/OutputFile.h"

namespace gloamrest::app {
namespace {

// An output is checked before the match, so a bad path costs no match time,
// and one that is the profile's own file is refused before the match opens it.
void CheckOutput(const AppContext& context, const std::optional<std::string>& file, const char* what) {
  // An output that was not asked for needs no check.
  if (!file) return;
  try {
    gloam::RefuseProfileFile(*file, context.ProfileDir(), what);
  } catch (const gloam::OutputFileError& e) {
    throw CommandError(e.what(), 2);  // it names the output
  }
  try {
    gloam::CheckOutputWritable(*file);
  } catch (const gloam::OutputFileError& e) {
    // Here the output's name is put in front, unlike the refusal above, whose message already has
    // it.
    throw CommandError(std::string(what) + ": " + e.what(), 2);
  }
}

void RunPlay(const AppContext& context, const tools::PlayOptions& o) {
  // The option check touches no file, so a bad value is reported before any path is looked at.
  if (const std::string problem = tools::CheckPlayOptions(o); !problem.empty()) throw CommandError(problem, 2);
  CheckOutput(context, o.eventsFile, "the events file");
  CheckOutput(context, o.timelineFile, "the timeline");
  CheckOutput(context, o.recordFile, "the replay file");
  // The timeline has a further rule, its .svg or .png ending, which the general check does not
  // cover.
  if (o.timelineFile) Picture::CheckFile(*o.timelineFile);
  // The options arrive const; this copy takes the profile paths and the progress callback.
  tools::PlayOptions asked = OnProfile(context, o);
  // The counter rewrites its line with a carriage return, which suits only a terminal, so
  // redirected stderr and JSON runs go without it.
  const bool progress = isatty(STDERR_FILENO) && !context.json;
  if (progress)
    asked.progress = [](const tools::PlayProgress& p) {
      std::cerr << fmt::format("\r{:7.1f} s  score {:>10}  deaths {}  kills {}", p.seconds, p.score, p.deaths,
                               p.kills)
                << std::flush;
    };
  const tools::PlayOutput out = CallTool([&] { return tools::Play(asked); });
  // Ends the line the counter left open, so the summary starts on a fresh one.
  if (progress) std::cerr << "\n";
  PrintMatch(context, out);
}

}  // namespace

void PrintMatch(const AppContext& context, const tools::PlayOutput& out) {
  // The JSON is given its newline here; the text already ends in one.
  std::cout << (context.json ? out.summaryJson + "\n" : out.summaryText);
}

// Works on its own copy, so the caller's options stay as they were. The paths are checked before
// any is used.
tools::PlayOptions OnProfile(const AppContext& context, tools::PlayOptions o) {
  context.CheckPaths();
  // With a fresh run the profile directory is not filled in from the context.
  if (!context.fresh) o.profileDir = context.ProfileDir().string();
  o.settingsFile = context.settingsFile;
  o.sceneDir = context.sceneDir;
  o.verbose = context.verbose;
  return o;
}

void AddPlayCommand(CLI::App& app, AppContext& context) {
  // CLI11 writes into these fields during parsing, after this function has returned, so they live
  // in a shared object and not on the stack.
  auto options = std::make_shared<tools::PlayOptions>();
  tools::PlayOptions& s = *options;
  CLI::App* play = app.add_subcommand(
      "play", "Start in the menu, pick the mode and the level there, and run a headless match");
  // Level and mode are rejected during parsing; seconds and bot skill have no check here and wait
  // for CheckPlayOptions in RunPlay.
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
  // This flag goes into the context, not the match options, because RunPlay and PrintMatch read it
  // there.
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
  // The captured pointer keeps the options alive until the command runs; the context is held by
  // reference and must outlive the app.
  play->callback([&context, options] { RunPlay(context, *options); });
}

}  // namespace gloamrest::app
