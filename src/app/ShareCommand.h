/*
 * Declares the hook that adds the share command to the CLI.
 */
#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

void AddShareCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
