/*
 * Checks the options of one match, plays it, and gives back its summary with the event lines and
 * timeline asked for. Play works in a fixed order: options, context and hooks, the match, its
 * files, then the summary that names the timeline. The work after the option check runs inside
 * Translated, so command-line errors reach the caller as ToolError.
 */
#include <gloamrest/tools/Play.h>
#include <gloamrest/tools/ToolError.h>

#include <tuple>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/MatchRun.h"
#include "app/MatchSummary.h"
#include "app/Picture.h"
#include "app/Replay.h"
#include "app/TimelinePlot.h"
#include "app/ToolErrors.h"
#include "platform/services/OutputFile.h"

namespace gloamrest::tools {

namespace {

// Both the check and the run build their setup here, so what was checked is what gets played.
app::MatchSetup SetupOf(const PlayOptions& o) {
  app::MatchSetup s;
  s.level = o.level;
  s.mode = o.mode;
  s.seconds = o.seconds;
  s.seed = o.seed;
  s.botSkill = o.botSkill;
  return s;
}

// A path given empty names nothing; it is refused, not read as the default.
std::string EmptyPath(const std::optional<std::string>& path, const char* what, const char* name) {
  // No path at all is fine and gives no problem; a path that is present but empty gets the
  // sentence.
  if (!path || !path->empty()) return {};
  return fmt::format("{} was given an empty path; name {}, or leave it out", what, name);
}

}  // namespace

std::string CheckPlayOptions(const PlayOptions& options) {
  // The setup first, as the command line checks it before its files; the files a match
  // writes or reads refuse an empty path themselves.
  if (std::string problem = app::CheckSetup(SetupOf(options)); !problem.empty()) return problem;
  if (options.sceneDir && options.sceneDir->empty())
    return "the scenes were given an empty path; name a scene folder with build.json, or leave them out";
  // The tuples point at the options instead of copying them.
  for (const auto& [path, what, name] :
       {std::tuple{&options.profileDir, "the profile", "a profile folder"},
        {&options.settingsFile, "the settings file", "a settings file"}})
    if (std::string problem = EmptyPath(*path, what, name); !problem.empty()) return problem;
  return {};
}

PlayOutput Play(const PlayOptions& options) {
  if (const std::string problem = CheckPlayOptions(options); !problem.empty())
    throw ToolError(problem, ToolError::Kind::BadOption);
  return detail::Translated(ToolError::Kind::BadInput, [&] {
    if (options.timelineFile) app::Picture::CheckFile(*options.timelineFile);  // before the match, not after
    app::AppContext context;
    // Without a profile folder the match gets a fresh profile.
    context.fresh = !options.profileDir;
    context.profileDir = options.profileDir;
    context.settingsFile = options.settingsFile;
    context.sceneDir = options.sceneDir;
    context.verbose = options.verbose;

    // The hooks hold only pointers to these two, so they have to live until RunMatch returns.
    app::Recording recording, replay;
    app::MatchHooks hooks;
    // The returned lines, the events file and the timeline all need the events, so any one of them
    // is enough to keep them.
    hooks.keepEvents = options.events || options.eventsFile || options.timelineFile;
    if (options.recordFile) hooks.record = &recording;
    if (options.replayFile) {
      replay = app::LoadRecording(*options.replayFile);
      hooks.replay = &replay;
    }
    if (options.progress)
      hooks.progress = [&](double seconds, std::int32_t score, std::size_t deaths, int kills) {
        options.progress({seconds, score, deaths, kills});
      };
    const app::MatchResult result = app::RunMatch(context, SetupOf(options), std::move(hooks));

    if (options.eventsFile) {
      std::string lines;
      for (const app::MatchEvent& e : result.events) lines += app::EventLine(e) + "\n";
      // Translated has no case for OutputFileError. Turning it into a bad-input CommandError here
      // makes it come out as BadInput, with words that say which file failed.
      try {
        gloam::WriteOutputFile(*options.eventsFile, lines);
      } catch (const gloam::OutputFileError& e) {
        throw app::CommandError(std::string("the events file: ") + e.what(), app::kExitBadInput);
      }
    }
    if (options.recordFile) app::SaveRecording(recording, *options.recordFile);
    PlayOutput out;
    if (options.timelineFile) out.timelineSeries = app::DrawTimeline(result, *options.timelineFile);

    nlohmann::ordered_json summary = app::SummaryJson(result);
    out.summaryText = app::SummaryText(result);
    // Has to come before the dump below, or the JSON would lack the timeline that the text names.
    if (options.timelineFile) {
      summary["timeline"] = {{"file", *options.timelineFile}, {"series", out.timelineSeries}};
      out.summaryText += fmt::format("Timeline: {} series drawn to {}.\n", out.timelineSeries.size(),
                                     *options.timelineFile);
    }
    out.summaryJson = summary.dump();
    // Events kept just for a file or the timeline are not returned.
    if (options.events)
      for (const app::MatchEvent& e : result.events) out.eventLines.push_back(app::EventLine(e));
    return out;
  });
}

}  // namespace gloamrest::tools
