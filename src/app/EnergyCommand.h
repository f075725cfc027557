#pragma once

#include <array>
#include <string>

#include <CLI/CLI.hpp>

#include "app/AppContext.h"
#include "app/MenuSession.h"

namespace gloamrest::app {

// `gloamrest energy show | select blue|red|black`: the menu's energy panel,
// opened and paged through with its own buttons.
void AddEnergyCommand(CLI::App& app, AppContext& context);

// What the energy panel shows: the selection it opens on, and which energies
// are owned (no not-owned notice over their picture), Blue, Red, Black.
struct EnergyPanelView {
  std::string selected;
  std::array<bool, 3> owned{};
};

// Opens the panel with its button, pages once round with Right and closes it;
// stores nothing.
EnergyPanelView ReadEnergyPanel(MenuSession& menu);

// "Blue", "Red", "Black".
inline constexpr std::array<const char*, 3> kEnergyNames{"Blue", "Red", "Black"};

}  // namespace gloamrest::app
