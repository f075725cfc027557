// gloamrest: the command line. Menu commands press the menu's own widgets;
// `play` runs a game scene headless.
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/AchievementsCommand.h"
#include "app/AppContext.h"
#include "app/BackupCommand.h"
#include "app/Command.h"
#include "app/EnergyCommand.h"
#include "app/PlayCommand.h"
#include "app/PrefsCommand.h"
#include "app/RouletteCommand.h"
#include "app/SettingsCommand.h"
#include "app/ShareCommand.h"
#include "app/ShopCommand.h"
#include "app/TimeCommand.h"
#include "platform/PreferenceStore.h"
#include "platform/Settings.h"
#include "platform/engine/Engine.h"

// An error no command foresaw (sysexits' EX_SOFTWARE).
constexpr int kUnexpectedError = 70;

int main(int argc, char** argv) {
  using namespace gloamrest::app;
  AppContext context;
  CLI::App app{"Gloamrest: the game logic of a zombie action game, run headless."};
  app.set_help_all_flag("--help-all", "Show the help of every command");
  app.require_subcommand(1);
  // A missing or unknown choice names the choices of the command it was given to.
  app.failure_message([](const CLI::App* top, const CLI::Error& e) {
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
  });
  app.add_option("--profile", context.profileDir, "Profile directory (default: $XDG_DATA_HOME/gloamrest)");
  app.add_option("--settings", context.settingsFile, "Settings file to read instead of the profile's settings.toml");
  app.add_option("--scenes", context.sceneDir, "Scene data directory with build.json (default: the built-in scenes)");
  app.add_flag("-v,--verbose", context.verbose, "Also print the game's own log lines (warnings and errors always show)");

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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const gloam::StoreError& e) {
    std::cerr << "gloamrest: " << e.what() << "\n";
    return 2;
  } catch (const gloam::SettingsError& e) {
    std::cerr << "gloamrest: " << e.what() << "\n";
    return 2;
  } catch (const gloam::SceneLoadError& e) {
    std::cerr << "gloamrest: " << e.what() << "\n";
    return 2;
  } catch (const CommandError& e) {
    std::cerr << "gloamrest: " << e.what() << "\n";
    return e.exitCode;
  } catch (const std::exception& e) {
    // Whatever a command did not foresee still ends in a sentence, not an abort.
    std::cerr << "gloamrest: " << e.what() << "\n";
    return kUnexpectedError;
  } catch (...) {
    std::cerr << "gloamrest: the command failed with an error of unknown kind; run it again with -v and report it\n";
    return kUnexpectedError;
  }
  return 0;
}
