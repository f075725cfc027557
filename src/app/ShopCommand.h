#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `gloamrest shop show | buy saveme|hand|shield|spears|red|black |
// buy-coins 100|250|500`: the menu's shop, bought from with its own buttons.
void AddShopCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
