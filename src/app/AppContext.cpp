#include "app/AppContext.h"

#include <cstdlib>
#include <iostream>

#include "app/Command.h"
#include "platform/services/DesktopBrowser.h"

namespace gloamrest::app {

std::filesystem::path DefaultProfileDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "gloamrest";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "gloamrest";
  return std::filesystem::current_path() / ".gloamrest";
}

namespace {

// The path an option names; "" names nothing (a shell variable left unset)
// and must not fall back to the default.
std::optional<std::filesystem::path> GivenPath(const std::optional<std::string>& value, const char* option,
                                               const char* what) {
  if (!value) return std::nullopt;
  if (value->empty())
    throw CommandError(std::string(option) + " was given an empty path; name " + what + ", or leave the option out",
                       2);
  return std::filesystem::path(*value);
}

}  // namespace

std::filesystem::path AppContext::ProfileDir() const {
  return GivenPath(profileDir, "--profile", "a profile folder").value_or(DefaultProfileDir());
}

void AppContext::CheckPaths() const {
  if (!fresh) ProfileDir();
  GivenPath(settingsFile, "--settings", "a settings file");
  GivenPath(sceneDir, "--scenes", "a scene folder with build.json");
}

gloam::EngineOptions AppContext::MakeEngineOptions() const {
  gloam::EngineOptions options;
  if (fresh) {
    // No profile dir: in-memory stores, built-in settings and a fixed device
    // id, dropped with the engine; links still reach the desktop's opener.
    options.browser = std::make_unique<gloam::DesktopBrowser>();
  } else {
    options.profileDir = ProfileDir();
  }
  options.settingsFile = GivenPath(settingsFile, "--settings", "a settings file");
  options.sceneDir = GivenPath(sceneDir, "--scenes", "a scene folder with build.json");
  // The game's own log lines (its error-level notices included) and the
  // engine's reports of internal exceptions are for -v; a command says what
  // went wrong in its own sentence.
  options.logSink = [verbose = verbose](const gloam::LogEntry& e) {
    if (!verbose) return;
    const char* level = e.level == gloam::LogLevel::Error ? "error" : e.level == gloam::LogLevel::Warning ? "warning" : "log";
    std::cerr << "[" << level << "] " << e.text << "\n";
  };
  return options;
}

}  // namespace gloamrest::app
