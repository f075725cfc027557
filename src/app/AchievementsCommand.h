/*
 * Declares the function that adds the achievements subcommand to the command line.
 */
#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

void AddAchievementsCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
