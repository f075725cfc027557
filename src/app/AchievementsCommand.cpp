/*
 * Reads the achievements by opening the real panel in a menu session and taking what it shows, so
 * the figures are the menu's own. Run presses the button, reads the two totals, then walks the
 * badges, building the text and the JSON side by side and printing one result at the end.
 */
#include "app/AchievementsCommand.h"

#include <iostream>
#include <string>

#include <fmt/format.h>

#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/menus/AchievementsPanel.h>
#include "app/Command.h"
#include "app/CommandOutput.h"
#include "app/MenuSession.h"

namespace gloamrest::app {
namespace {

constexpr const char* kOpen = "Canvas/AchievementsButton";
constexpr const char* kPanel = "Canvas/Achievements";

// A badge is earned when the panel has not dimmed it.
bool Earned(MenuSession& menu, const std::string& path) {
  // A missing object and an object without an Image end in the same error, so a renamed badge is
  // reported rather than counted as not earned.
  const gloam::SceneObject* object = menu.engine().Find(path);
  const auto* image = object ? object->GetComponent<gloam::ui::Image>() : nullptr;
  if (!image) throw CommandError("the achievements panel has no badge at '" + path + "'");
  return image->color.a != GUIScripts::AchievementsPanel::kDimmedAlpha;
}

void Run(const AppContext& context) {
  MenuSession menu(context);
  menu.Press(kOpen);
  // Checked before any label is read, so a button that fails is named as the cause.
  if (!menu.IsShown(kPanel)) throw CommandError(std::string("the achievements button did not open ") + kPanel);
  const std::string panel(kPanel);
  const std::string kills = menu.TextOf(panel + "/CountZombie");
  const std::string best = menu.TextOf(panel + "/BestScore");
  std::string text = kills + "\n" + best + "\n";
  // The labels read "count zombie: 12": the number after the colon.
  auto number = [](const std::string& label) {
    // Without a colon and space the whole label is handed on.
    const std::size_t colon = label.rfind(": ");
    return NumberOrText(colon == std::string::npos ? label : label.substr(colon + 2));
  };
  nlohmann::ordered_json json{{"kills", number(kills)}, {"bestScore", number(best)}};
  json["badges"] = nlohmann::ordered_json::array();
  for (const std::int32_t threshold : GUIScripts::AchievementsPanel::kThresholds) {
    // A threshold of 100 gives Canvas/Achievements/Kill100, so each threshold needs a badge object
    // named after it.
    const std::string badge = fmt::format("{}/Kill{}", panel, threshold);
    const bool earned = Earned(menu, badge);
    const std::string progress = menu.TextOf(badge + "/Text");
    text += fmt::format("kill {}: {}, {}\n", threshold, earned ? "earned" : "not earned", progress);
    json["badges"].push_back({{"kills", threshold}, {"earned", earned}, {"progress", progress}});
  }
  const bool dance = Earned(menu, panel + "/Dance");
  text += fmt::format("dance: {}\n", dance ? "earned" : "not earned");
  json["dance"] = dance;
  PrintResult(context, json, text);
}

}  // namespace

void AddAchievementsCommand(CLI::App& app, AppContext& context) {
  CLI::App* command = app.add_subcommand(
      "achievements", "Open the menu's achievements panel: the totals, each badge and its progress");
  // Runs during parsing. The context is held by reference, so it must outlive the app.
  command->callback([&context] { Run(context); });
}

}  // namespace gloamrest::app
