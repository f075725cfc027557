#include "app/AchievementsCommand.h"

#include <iostream>
#include <string>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/MenuSession.h"
#include "menus/AchievementsPanel.h"
#include "platform/engine/ui/Image.h"

namespace gloamrest::app {
namespace {

constexpr const char* kOpen = "Canvas/AchievementsButton";
constexpr const char* kPanel = "Canvas/Achievements";

// A badge is earned when the panel has not dimmed it.
bool Earned(MenuSession& menu, const std::string& path) {
  const gloam::SceneObject* object = menu.engine().Find(path);
  const auto* image = object ? object->GetComponent<gloam::ui::Image>() : nullptr;
  if (!image) throw CommandError("the achievements panel has no badge at '" + path + "'");
  return image->color.a != GUIScripts::AchievementsPanel::kDimmedAlpha;
}

void Run(const AppContext& context) {
  MenuSession menu(context);
  menu.Press(kOpen);
  if (!menu.IsShown(kPanel)) throw CommandError(std::string("the achievements button did not open ") + kPanel);
  const std::string panel(kPanel);
  std::cout << menu.TextOf(panel + "/CountZombie") << "\n" << menu.TextOf(panel + "/BestScore") << "\n";
  for (const std::int32_t kills : GUIScripts::AchievementsPanel::kThresholds) {
    const std::string badge = fmt::format("{}/Kill{}", panel, kills);
    std::cout << fmt::format("kill {}: {}, {}\n", kills, Earned(menu, badge) ? "earned" : "not earned",
                             menu.TextOf(badge + "/Text"));
  }
  std::cout << fmt::format("dance: {}\n", Earned(menu, panel + "/Dance") ? "earned" : "not earned");
}

}  // namespace

void AddAchievementsCommand(CLI::App& app, AppContext& context) {
  CLI::App* command = app.add_subcommand(
      "achievements", "Open the menu's achievements panel: the totals, each badge and its progress");
  command->callback([&context] { Run(context); });
}

}  // namespace gloamrest::app
