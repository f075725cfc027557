#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `gloamrest roulette spin [--ad watched|closed|no-fill] [--json]` and
// `gloamrest wheel spin [--json]`: press the menu's roulette button or open the
// coin wheel and press its roll button, as a player would, and tell what
// happened (the ad, the cooldown, the spin and its prize, or the time left).
void AddRouletteCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
