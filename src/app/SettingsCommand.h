#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `gloamrest settings show [--json] | set NAME VALUE`: opens the menu's
// settings panel as a player does, shows what its widgets show, or sets one
// widget and presses Save.
void AddSettingsCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
