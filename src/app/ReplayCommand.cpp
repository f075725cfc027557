/*
 * Registers the replay subcommand, which hands the recorded file to the same Play and PrintMatch
 * calls as any other match.
 */
#include "app/ReplayCommand.h"

#include "app/PlayCommand.h"
#include "app/ToolErrors.h"

namespace gloamrest::app {

void AddReplayCommand(CLI::App& app, AppContext& context) {
  auto file = std::make_shared<std::string>();
  CLI::App* replay = app.add_subcommand(
      "replay", "Play a match that play --record wrote again, headless, on the stored state it holds, and print the "
                "same summary");
  replay->add_option("file", *file, "The replay file")->required();
  replay->add_flag("--json", context.json, "Print the summary as one JSON object");
  replay->callback([&context, file] {
    tools::PlayOptions o;
    o.replayFile = *file;
    // The file is set first, as OnProfile takes the options over and returns the ones Play gets.
    o = OnProfile(context, std::move(o));
    PrintMatch(context, CallTool([&] { return tools::Play(o); }));
  });
}

}  // namespace gloamrest::app
