// gloamrest: the command line. Menu commands press the menu's own widgets;
// `play` runs a game scene headless.
#include <algorithm>
#include <iostream>
#include <string_view>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include "app/AchievementsCommand.h"
#include "app/AppContext.h"
#include "app/BackupCommand.h"
#include "app/Command.h"
#include "app/EnergyCommand.h"
#include "app/PlayCommand.h"
#include "app/PrefsCommand.h"
#include "app/ReplayCommand.h"
#include "app/RouletteCommand.h"
#include "app/SettingsCommand.h"
#include "app/ShareCommand.h"
#include "app/ShopCommand.h"
#include "app/StudyCommand.h"
#include "app/TimeCommand.h"

namespace {

using gloamrest::app::AppContext;

// A failure: the sentence on stderr, and with --json an object on stdout too.
int Fail(const AppContext& context, const std::string& message, int code, bool reported = false) {
  std::cerr << "gloamrest: " << message << "\n";
  if (context.json && !reported) std::cout << nlohmann::ordered_json{{"ok", false}, {"error", message}}.dump() << "\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gloamrest::app;
  AppContext context;
  CLI::App app{"Gloamrest: the game logic of a zombie action game, run headless."};
  app.set_help_all_flag("--help-all", "Show the help of every command");
  app.require_subcommand(1);
  // A missing or unknown choice names the choices of the command it was given to.
  const auto usage = [](const CLI::App* top, const CLI::Error& e) {
    const CLI::App* deepest = top;
    for (auto parsed = deepest->get_subcommands(); !parsed.empty(); parsed = deepest->get_subcommands())
      deepest = parsed.front();
    std::string message = std::string(e.what()) + "\n";
    const auto choices = deepest->get_subcommands([](const CLI::App*) { return true; });
    if (!choices.empty()) {
      std::string names;
      for (const CLI::App* c : choices) names += (names.empty() ? "" : ", ") + c->get_name();
      message += "'" + (deepest == top ? std::string("gloamrest") : "gloamrest " + deepest->get_name()) +
                 "' takes one of: " + names + "\n";
    }
    return message + "Run with --help or --help-all for more information.\n";
  };
  app.failure_message(usage);
  app.add_option("--profile", context.profileDir, "Profile directory (default: $XDG_DATA_HOME/gloamrest)");
  app.add_option("--settings", context.settingsFile, "Settings file to read instead of the profile's settings.toml");
  app.add_option("--scenes", context.sceneDir, "Scene data directory with build.json (default: the built-in scenes)");
  app.add_flag("-v,--verbose", context.verbose, "Also print the game's own log lines and the details of internal errors");
  app.add_flag("--json", context.json, "Print the result, or the failure ({ok: false, error}), as one JSON object");
  app.set_version_flag("--version", std::string("gloamrest ") + GLOAMREST_VERSION);
  app.footer("Exit codes: 0 done, 1 refused (the game or a service said no), 2 bad input or file, 64 a command line "
             "that does not parse, 70 an error no command foresaw.");
  app.add_flag("--fresh", context.fresh,
               "Run on a throw-away profile: in-memory stores that start empty and are dropped at the end")
      ->excludes("--profile");
  // The options above may also follow the command.
  app.fallthrough();

  AddPlayCommand(app, context);
  AddPrefsCommand(app, context);
  AddSettingsCommand(app, context);
  AddTimeCommand(app, context);
  AddShopCommand(app, context);
  AddEnergyCommand(app, context);
  AddBackupCommand(app, context);
  AddAchievementsCommand(app, context);
  AddShareCommand(app, context);
  AddRouletteCommand(app, context);
  AddStudyCommand(app, context);
  AddReplayCommand(app, context);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and the version are not failures; every other parse error is a usage error.
    if (app.exit(e) == 0) return kExitDone;
    // --json may stand after the option that failed to parse.
    const bool json = context.json || std::find(argv + 1, argv + argc, std::string_view("--json")) != argv + argc;
    if (json) {
      std::string message = usage(&app, e);
      while (!message.empty() && message.back() == '\n') message.pop_back();
      std::cout << nlohmann::ordered_json{{"ok", false}, {"error", message}}.dump() << "\n";
    }
    return kExitUsage;
  } catch (const gloam::StoreError& e) {
    return Fail(context, e.what(), kExitBadInput);
  } catch (const gloam::SettingsError& e) {
    return Fail(context, e.what(), kExitBadInput);
  } catch (const gloam::SceneLoadError& e) {
    return Fail(context, e.what(), kExitBadInput);
  } catch (const CommandError& e) {
    return Fail(context, e.what(), e.exitCode, e.reported);
  } catch (const std::exception& e) {
    // Whatever a command did not foresee still ends in a sentence, not an abort.
    return Fail(context, e.what(), kExitUnexpected);
  } catch (...) {
    return Fail(context, "the command failed with an error of unknown kind; run it again with -v and report it",
                kExitUnexpected);
  }
  return kExitDone;
}
