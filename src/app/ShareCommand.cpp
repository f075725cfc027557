/*
 * Presses one button of the menu's social panel and reports the link behind it. Run places a
 * RecordingBrowser in the engine options before the menu starts, presses the button that opens the
 * panel and then the chosen one, and takes the link from the recorder. With --open the recorder
 * wraps a DesktopBrowser, whose handover and exit codes decide whether the command succeeds.
 */
#include "app/ShareCommand.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/CommandOutput.h"
#include "app/MenuSession.h"
#include "platform/services/DesktopBrowser.h"
#include "platform/services/RecordingBrowser.h"

namespace gloamrest::app {
namespace {

struct ShareOptions {
  std::string name;
  bool open = false;
};

constexpr const char* kOpenPanel = "Canvas/SocialButton";
// Maps the typed name to the last part of the button's path: "vk" presses Canvas/Social/VK. The
// keys must match the list given to IsMember below, because Run looks them up with at(), which
// throws for an unknown one.
const std::map<std::string, std::string> kButtons{{"vk", "VK"},         {"facebook", "Facebook"},
                                                  {"googleplus", "GooglePlus"}, {"twitter", "Twitter"},
                                                  {"site", "Site"},     {"privacy", "Privacy"}};

void Run(const AppContext& context, const ShareOptions& o) {
  gloam::EngineOptions options = context.MakeEngineOptions();
  // The link is always recorded; with --open it also goes to the desktop's opener.
  gloam::DesktopBrowser* desktop = nullptr;
  std::unique_ptr<gloam::RecordingBrowser> recorder;
  if (o.open) {
    auto opener = std::make_unique<gloam::DesktopBrowser>();
    // Kept because ownership moves into the recorder on the next line, while WaitForOpeners is
    // still needed at the end.
    desktop = opener.get();
    recorder = std::make_unique<gloam::RecordingBrowser>(std::move(opener));
  } else {
    recorder = std::make_unique<gloam::RecordingBrowser>();
  }
  // Moving the unique_ptr leaves the recorder itself where it is, so this reference stays good for
  // as long as the menu keeps its browser.
  const gloam::RecordingBrowser& seen = *recorder;
  options.browser = std::move(recorder);

  MenuSession menu(std::move(options));
  menu.Press(kOpenPanel);
  menu.Press("Canvas/Social/" + kButtons.at(o.name));
  if (seen.opened().empty()) throw CommandError("the " + o.name + " button opened no link; check the scene data");
  const auto& link = seen.opened().back();
  // The link shows before an opener's failure; as JSON, once it is known how it went.
  if (!context.json) std::cout << link.address << "\n";
  if (!o.open) {
    // The text argument is empty because the address has already been printed above.
    PrintResult(context, {{"link", link.address}, {"opened", false}}, "");
    return;
  }
  if (!link.outcome.handedOver) throw CommandError("the link was not opened: " + link.outcome.problem);
  // A handover only starts the opener; whether it worked is known from its exit code, so the
  // command waits before it reports success.
  for (const auto& finished : desktop->WaitForOpeners())
    if (finished.exitCode != 0)
      throw CommandError(fmt::format("xdg-open could not open the link (exit code {}); open it by hand",
                                     finished.exitCode));
  PrintResult(context, {{"link", link.address}, {"opened", true}}, "");
}

}  // namespace

void AddShareCommand(CLI::App& app, AppContext& context) {
  auto options = std::make_shared<ShareOptions>();
  CLI::App* command = app.add_subcommand(
      "share", "Press a button of the menu's social panel and print the link it opens");
  command->add_option("name", options->name, "vk, facebook, googleplus, twitter, site or privacy")
      ->required()
      ->check(CLI::IsMember({"vk", "facebook", "googleplus", "twitter", "site", "privacy"}));
  command->add_flag("--open", options->open, "Also open the link in the desktop's browser (xdg-open)");
  command->callback([&context, options] { Run(context, *options); });
}

}  // namespace gloamrest::app
