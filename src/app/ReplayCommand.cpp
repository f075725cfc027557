#include "app/ReplayCommand.h"

#include <iostream>

#include "app/MatchRun.h"
#include "app/MatchSummary.h"
#include "app/Replay.h"

namespace gloamrest::app {

void AddReplayCommand(CLI::App& app, AppContext& context) {
  auto file = std::make_shared<std::string>();
  CLI::App* replay = app.add_subcommand(
      "replay", "Play a match that play --record wrote again, headless, on the stored state it holds, and print the "
                "same summary");
  replay->add_option("file", *file, "The replay file")->required();
  replay->add_flag("--json", context.json, "Print the summary as one JSON object");
  replay->callback([&context, file] {
    const Recording recording = LoadRecording(*file);
    MatchHooks hooks;
    hooks.replay = &recording;
    const MatchResult result = RunMatch(context, recording.setup, std::move(hooks));
    if (context.json)
      std::cout << SummaryJson(result).dump() << "\n";
    else
      std::cout << SummaryText(result);
  });
}

}  // namespace gloamrest::app
