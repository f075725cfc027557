#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `gloamrest backup save | restore`: the menu's backup buttons, which copy the
// progress into the device's secure store (secure.sqlite) and back.
void AddBackupCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
