#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `gloamrest time ntp|http|daytime [--host H] [--port P] [--json]`: asks one
// network time source the way the cooldown timers do and shows what came back.
void AddTimeCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
