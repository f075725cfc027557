#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `replay FILE`: plays a recorded match again, headless, and prints its summary.
void AddReplayCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
