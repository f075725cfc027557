/*
 * Reads and changes the selected energy through the menu panel's own buttons, judging the state by
 * which objects are shown. ReadEnergyPanel opens the panel, notes the picture it opens on, pages
 * once round and closes it. Select pages to the wanted picture and presses save, then reads the
 * panel afresh to learn whether the save took. Each subcommand makes its own MenuSession, and what
 * goes wrong on the panel leaves as a CommandError.
 */
#include "app/EnergyCommand.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/CommandOutput.h"

namespace gloamrest::app {
namespace {

constexpr std::string_view kOpen = "Canvas/EnergyButton";
constexpr std::string_view kPanel = "Canvas/Energy";
constexpr std::string_view kNotOwned = "Canvas/Energy/Closed";
constexpr std::string_view kRight = "Canvas/Energy/Right";
constexpr std::string_view kSave = "Canvas/Energy/Save";
constexpr std::string_view kClose = "Canvas/Energy/Close";

// Presses the button only when the panel is hidden, so a panel already open is left as it is. The
// second check stops a press without effect here, before any paging starts.
void OpenPanel(MenuSession& menu) {
  if (!menu.IsShown(kPanel)) menu.Press(kOpen);
  if (!menu.IsShown(kPanel))
    throw CommandError("the energy button did not open the energy panel at 'Canvas/Energy'; check the scene data");
}

// The energy whose picture shows, and whether it is owned.
std::pair<std::string, bool> Showing(const MenuSession& menu) {
  std::string shown;
  for (const char* name : kEnergyNames) {
    if (!menu.IsShown(std::string(kPanel) + "/" + name)) continue;
    // The loop goes on after its first match so that a second visible picture is noticed instead
    // of being ignored.
    if (!shown.empty()) throw CommandError("the energy panel shows more than one picture; check the scene data");
    shown = name;
  }
  if (shown.empty()) throw CommandError("the energy panel shows no picture; check the scene data");
  return {shown, !menu.IsShown(kNotOwned)};
}

// The 0 at the end is only a fallback: ReadEnergyPanel passes names that Showing took from
// kEnergyNames, so they are found.
std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kEnergyNames.size(); ++i)
    if (kEnergyNames[i] == name) return i;
  return 0;
}

// The command line takes "blue" while the panel's objects are called "Blue". The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string Capitalised(std::string name) {
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string List(const EnergyPanelView& view, bool owned) {
  std::string out;
  for (std::size_t i = 0; i < kEnergyNames.size(); ++i) {
    if (view.owned[i] != owned) continue;
    if (!out.empty()) out += ", ";
    out += kEnergyNames[i];
  }
  return out.empty() ? "none" : out;
}

void Show(const AppContext& context) {
  MenuSession menu(context);
  const EnergyPanelView view = ReadEnergyPanel(menu);
  nlohmann::ordered_json owned = nlohmann::ordered_json::array(), notOwned = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < kEnergyNames.size(); ++i) (view.owned[i] ? owned : notOwned).push_back(kEnergyNames[i]);
  PrintResult(context, {{"selected", view.selected}, {"owned", owned}, {"notOwned", notOwned}},
              fmt::format("selected: {}\nowned: {}\nnot owned: {}\n", view.selected, List(view, true),
                          List(view, false)));
}

void Select(const AppContext& context, const std::string& choice) {
  const std::string wanted = Capitalised(choice);
  MenuSession menu(context);
  OpenPanel(menu);
  // Page right to the energy, as a player would, and save it there.
  for (std::size_t i = 0; i < kEnergyNames.size() && Showing(menu).first != wanted; ++i) menu.Press(kRight);
  const auto [shown, owned] = Showing(menu);
  // The loop above presses Right at most three times, so an energy that never appears ends in this
  // error and not in endless paging.
  if (shown != wanted) throw CommandError("the energy panel never showed " + wanted + "; check the scene data");
  menu.Press(kSave);
  menu.Press(kClose);

  // Opening the panel again shows what is stored.
  const std::string stored = ReadEnergyPanel(menu).selected;
  // Ownership is tested before the stored value, so an energy that is not owned gets the hint to
  // buy it and not the general message below.
  if (!owned)
    throw CommandError(fmt::format("{} is not owned, so nothing was saved and the selection stays {}; "
                                   "buy it first with `gloamrest shop buy {}`",
                                   wanted, stored, choice));
  if (stored != wanted)
    throw CommandError(fmt::format("the energy panel did not store {}; the selection stays {}", wanted, stored));
  PrintResult(context, {{"selected", wanted}}, fmt::format("Selected {}: the next match runs with it.\n", wanted));
}

}  // namespace

EnergyPanelView ReadEnergyPanel(MenuSession& menu) {
  OpenPanel(menu);
  EnergyPanelView view;
  // The selection has to be read before the first press of Right, because paging changes the
  // picture.
  view.selected = Showing(menu).first;
  for (std::size_t page = 0; page < kEnergyNames.size(); ++page) {
    const auto [shown, owned] = Showing(menu);
    // Filling by name keeps the order Blue, Red, Black whichever picture the panel opened on.
    view.owned[IndexOf(shown)] = owned;
    menu.Press(kRight);
  }
  menu.Press(kClose);
  return view;
}

void AddEnergyCommand(CLI::App& app, AppContext& context) {
  CLI::App* energy = app.add_subcommand("energy", "Show or pick the energy of the next match, on the menu's energy panel");
  energy->require_subcommand(1);
  energy->add_subcommand("show", "Show the selected energy and which energies are owned")
      ->callback([&context] { Show(context); });

  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the string that the option writes to. The context is held by reference and must outlive the
  // app's parsing.
  auto choice = std::make_shared<std::string>();
  CLI::App* select = energy->add_subcommand("select", "Page to an owned energy and save it as the selection");
  select->add_option("ENERGY", *choice, "blue, red or black")->required()->check(CLI::IsMember({"blue", "red", "black"}));
  select->callback([&context, choice] { Select(context, *choice); });
}

}  // namespace gloamrest::app
