#include <gloamrest/tools/Play.h>
#include <gloamrest/tools/ToolError.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include "app/Command.h"
#include "app/MatchRun.h"
#include "app/MatchSummary.h"

namespace gloamrest::tools {

namespace {

app::MatchSetup SetupOf(const PlayOptions& o) {
  app::MatchSetup s;
  s.level = o.level;
  s.mode = o.mode;
  s.seconds = o.seconds;
  s.seed = o.seed;
  s.botSkill = o.botSkill;
  return s;
}

}  // namespace

std::string CheckPlayOptions(const PlayOptions& options) {
  if (options.sceneDir && options.sceneDir->empty())
    return "the scenes were given an empty path; name a scene folder with build.json, or leave them out";
  return app::CheckSetup(SetupOf(options));
}

PlayOutput Play(const PlayOptions& options) {
  if (const std::string problem = CheckPlayOptions(options); !problem.empty())
    throw ToolError(problem, ToolError::Kind::BadOption);
  app::AppContext context;
  context.fresh = true;
  context.sceneDir = options.sceneDir;
  app::MatchHooks hooks;
  hooks.keepEvents = options.events;
  try {
    const app::MatchResult result = app::RunMatch(context, SetupOf(options), std::move(hooks));
    PlayOutput out;
    out.summaryJson = app::SummaryJson(result).dump();
    if (options.events)
      for (const app::MatchEvent& e : result.events) out.eventLines.push_back(app::EventLine(e));
    return out;
  } catch (const app::CommandError& e) {
    throw ToolError(e.what(), e.exitCode == app::kExitBadInput ? ToolError::Kind::BadInput : ToolError::Kind::Refused);
  } catch (const gloam::SceneLoadError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);  // as the command line, these are input that does not load
  } catch (const gloam::SettingsError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  } catch (const gloam::StoreError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  }
}

}  // namespace gloamrest::tools
