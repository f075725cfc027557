/*
 * Drives the menu's own settings panel rather than writing preferences directly. Both subcommands
 * build an OpenPanel, which starts a menu session and presses the button that opens the panel.
 * Show then reads the widgets and prints them, while Set changes one widget, presses Save and asks
 * the preferences whether the value arrived. SetWidget hands back that check before Save is
 * pressed and Set runs it afterwards, so the order of the three steps matters. Bad input and a
 * panel that does not open both end in a CommandError.
 */
#include "app/SettingsCommand.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Portability.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include <gloamrest/menus/SettingsPanel.h>
#include "app/Command.h"
#include "app/CommandOutput.h"
#include "app/MenuSession.h"

namespace gloamrest::app {
namespace {

constexpr std::string_view kOpenButton = "Canvas/Settings/OpenButton";
constexpr std::string_view kPanel = "Canvas/Settings/Panel";
constexpr std::string_view kSaveButton = "Canvas/Settings/Panel/SaveButton";
// Beyond this a headless session would step a frame per microsecond.
constexpr std::int32_t kHighestFps = 1000;

// Shown in the help of NAME and in the unknown-setting error. Nothing ties it to the names
// SetWidget compares against, so a new setting has to be added in both places.
constexpr std::string_view kNames = "mainVolume, musicVolume, resolution, fps, effects, shadows";

// Both members stay text because what `value` may hold depends on `name`; SetWidget picks the
// parser once the name is known.
struct SettingsOptions {
  std::string name;
  std::string value;
};

// The menu with its settings panel opened by its own button.
class OpenPanel {
public:
  // Throws when the object is not found, lacks the component or is still inactive after the press,
  // so an OpenPanel that exists has a panel to work with.
  explicit OpenPanel(const AppContext& context) : session_(context) {
    session_.Press(kOpenButton);
    gloam::SceneObject* object = session_.engine().Find(kPanel);
    panel_ = object ? object->GetComponent<GUIScripts::SettingsPanel>() : nullptr;
    // `panel_` is tested first: it is null whenever `object` is, so the call on `object` is
    // reached only when there is one.
    if (!panel_ || !object->activeInHierarchy())
      throw CommandError(fmt::format("the menu's settings button did not open a settings panel at '{}'; check the "
                                     "scene data with --scenes, or run without it for the built-in menu",
                                     kPanel));
  }

  MenuSession& session() { return session_; }
  // Needs no null check because the constructor throws instead of leaving `panel_` empty. The
  // panel belongs to the scene of `session_`, so the reference must not outlive this object.
  GUIScripts::SettingsPanel& panel() { return *panel_; }

private:
  MenuSession session_;
  GUIScripts::SettingsPanel* panel_ = nullptr;
};

// to_chars writes no terminating null, so the string is built from the start of the buffer and the
// returned end. If the conversion reports an error, fmt's own format is used instead.
std::string FloatText(float f) {
  char buffer[32];
  const auto [end, ec] = gloam::portable::to_chars(buffer, buffer + sizeof buffer, f);
  return ec == std::errc() ? std::string(buffer, end) : fmt::format("{}", f);
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

// Reads the text the closed drop-down displays, not the entry at its index. A drop-down without a
// caption widget gives an empty string.
std::string Caption(const GUIScripts::SettingsPanel& p) {
  return p.dropResolutions->captionText ? p.dropResolutions->captionText->text : std::string();
}

// Joins the entries for the error message: "Current" and "Default" become "Current, Default", and
// an empty drop-down gives an empty string.
std::string Choices(const gloam::ui::Dropdown& drop) {
  std::string list;
  for (const std::string& option : drop.options) list += (list.empty() ? "" : ", ") + option;
  return list;
}

void Show(const AppContext& context) {
  OpenPanel open(context);
  const GUIScripts::SettingsPanel& p = open.panel();
  if (context.json) {
    // The ordered variant keeps the keys in the order they are assigned below, which is also the
    // order of the text rows.
    nlohmann::ordered_json j;
    // Through the shortest text, so 0.1 prints as 0.1 and not as its double.
    j["mainVolume"] = std::stod(FloatText(p.slider_mainV->value()));
    j["musicVolume"] = std::stod(FloatText(p.slider_musicV->value()));
    j["resolution"] = Caption(p);
    j["fps"] = NumberOrText(p.inputFps->text);
    j["effects"] = p.checkEffects->isOn();
    j["shadows"] = p.checkShadows->isOn();
    std::cout << j.dump() << "\n";
    return;
  }
  // The longest name, musicVolume, has 11 characters, so a width of 12 keeps the values in one
  // column.
  const auto row = [](std::string_view name, const std::string& value) {
    std::cout << fmt::format("{:<12} {}\n", name, value);
  };
  row("mainVolume", FloatText(p.slider_mainV->value()));
  row("musicVolume", FloatText(p.slider_musicV->value()));
  row("resolution", Caption(p));
  row("fps", p.inputFps->text);
  row("effects", OnOff(p.checkEffects->isOn()));
  row("shadows", OnOff(p.checkShadows->isOn()));
}

// from_chars skips no leading space and stops at the first character it cannot use, so " 0.5"
// gives an error and "0.5x" fails on `end != last`. The isfinite test is needed for "nan", which
// would pass both range comparisons because every ordering comparison with NaN is false.
float ParseVolume(const SettingsOptions& o) {
  float v = 0;
  const char* first = o.value.data();
  const char* last = first + o.value.size();
  const auto [end, ec] = gloam::portable::from_chars(first, last, v);
  if (o.value.empty() || ec != std::errc() || end != last || !std::isfinite(v) || v < 0 || v > 1)
    throw CommandError(fmt::format("{} takes a number from 0 to 1 with '.' as the decimal point (for example 0.5); "
                                   "'{}' is not one",
                                   o.name, o.value));
  return v;
}

// A minus sign parses, so "-5" is turned down by the range test, while "59.9" fails because ".9"
// is left over. A number too large for 32 bits comes back as an error in `ec`.
std::int32_t ParseFps(const SettingsOptions& o) {
  std::int32_t v = 0;
  const char* first = o.value.data();
  const char* last = first + o.value.size();
  const auto [end, ec] = std::from_chars(first, last, v);
  if (o.value.empty() || ec != std::errc() || end != last || v < 0 || v > kHighestFps)
    throw CommandError(fmt::format("fps takes a whole number of frames per second from 0 to {} (0 means 60); "
                                   "'{}' is not one",
                                   kHighestFps, o.value));
  return v;
}

// Only the exact lower-case words pass. Set relies on that when it compares the raw text with "on"
// to build its JSON boolean.
bool ParseOnOff(const SettingsOptions& o) {
  if (o.value == "on") return true;
  if (o.value == "off") return false;
  throw CommandError(fmt::format("{} takes on or off; '{}' is neither", o.name, o.value));
}

// Sets the widget of `o.name` as a player would; returns a check of what Save
// must have stored, so a save that stopped short is not reported as done.
std::function<bool()> SetWidget(GUIScripts::SettingsPanel& p, const SettingsOptions& o) {
  using gloam::Prefs;
  if (o.name == "mainVolume" || o.name == "musicVolume") {
    const float v = ParseVolume(o);
    (o.name == "mainVolume" ? p.slider_mainV : p.slider_musicV)->SetValue(v);
    const std::string_view key = o.name == "mainVolume" ? keys::MainVolume : keys::MusicVolume;
    // The default of -1 lies outside the accepted 0 to 1, so a key that was never written cannot
    // pass for a stored volume, not even for 0. The comparison is exact and so expects the
    // slider's value to be stored without rounding.
    return [key, v] { return Prefs::GetFloat(key, -1.0f) == v; };
  }
  if (o.name == "resolution") {
    gloam::ui::Dropdown& drop = *p.dropResolutions;
    const int index = drop.IndexOf(o.value);
    if (index < 0)
      throw CommandError(fmt::format("resolution takes one of {}; '{}' is not one of them", Choices(drop), o.value));
    drop.SetValue(index);
    // Holds the panel by reference, so it must run while the OpenPanel is alive. With the caption
    // at "Current" it passes whatever the stored choice is, since that entry asks for no change.
    return [&p] { return Caption(p) == "Current" || Prefs::GetString(keys::ResolutionSelected) == p.ChosenResolution(); };
  }
  if (o.name == "fps") {
    const std::int32_t v = ParseFps(o);
    // Enters the parsed number rather than the typed text, so "060" goes into the field as "60".
    p.inputFps->SetText(std::to_string(v));
    p.inputFps->EndEdit();
    // HasKey tells a stored 0 from a key that was never written, whatever GetInt returns for a
    // missing one.
    return [v] { return Prefs::HasKey(keys::Fps) && Prefs::GetInt(keys::Fps) == v; };
  }
  if (o.name == "effects" || o.name == "shadows") {
    const bool on = ParseOnOff(o);
    (o.name == "effects" ? p.checkEffects : p.checkShadows)->SetIsOn(on);
    // The check expects 1 for "on" under both keys, EffectsOff included, in spite of its name.
    const std::string_view key = o.name == "effects" ? keys::EffectsOff : keys::Shadows;
    return [key, on] { return Prefs::HasKey(key) && Prefs::GetInt(key) == (on ? 1 : 0); };
  }
  throw CommandError(fmt::format("unknown setting '{}'; the settings are {}", o.name, kNames));
}

// Input errors are thrown by SetWidget before Save is pressed, so a bad value stores nothing.
// `open` has to stay in scope until `stored` has run, because the resolution check refers to its
// panel.
void Set(const AppContext& context, const SettingsOptions& o) {
  OpenPanel open(context);
  GUIScripts::SettingsPanel& p = open.panel();
  const std::function<bool()> stored = SetWidget(p, o);
  open.session().Press(kSaveButton);
  if (!stored())
    throw CommandError(fmt::format("the settings panel did not store {}; check the panel's widgets with "
                                   "`gloamrest settings show`",
                                   o.name));
  if (o.name == "resolution") {
    gloam::Engine& engine = open.session().engine();
    // "Current" is the list's resting entry: choosing it changes nothing, and
    // the caption may still show the choice stored earlier.
    if (o.value == "Current") {
      const std::string kept = gloam::Prefs::GetString(keys::ResolutionSelected);
      PrintResult(context, {{"saved", "resolution"}, {"value", "Current"}, {"kept", kept}},
                  fmt::format("Saved the settings; resolution Current leaves the screen as it is{}.\n",
                              kept.empty() ? std::string() : " and keeps the stored choice " + kept));
      return;
    }
    // The choice and the screen size are read after Save, so the message tells what the engine
    // switched to and not what was typed.
    PrintResult(context,
                {{"saved", "resolution"},
                 {"value", p.ChosenResolution()},
                 {"screen", {{"width", engine.screenWidth()}, {"height", engine.screenHeight()},
                             {"fullScreen", engine.fullScreen()}}}},
                fmt::format("Saved resolution {} (the screen switched to {}x{}{}).\n", p.ChosenResolution(),
                            engine.screenWidth(), engine.screenHeight(), engine.fullScreen() ? ", full screen" : ""));
    return;
  }
  // Echoes the typed value, which is enough here because `stored` has already confirmed its parsed
  // form. The two switches become JSON booleans.
  const nlohmann::ordered_json value =
      o.name == "effects" || o.name == "shadows" ? nlohmann::ordered_json(o.value == "on") : NumberOrText(o.value);
  PrintResult(context, {{"saved", o.name}, {"value", value}}, fmt::format("Saved {} {}.\n", o.name, o.value));
}

}  // namespace

void AddSettingsCommand(CLI::App& app, AppContext& context) {
  // CLI11 writes into these options while parsing, after this function has returned, so the
  // callback shares ownership to keep them alive. `context` is captured by reference and must
  // itself outlive the parse.
  auto o = std::make_shared<SettingsOptions>();
  CLI::App* settings = app.add_subcommand("settings", "Show or change the player's settings through the settings panel");
  settings->require_subcommand(1);

  CLI::App* show = settings->add_subcommand("show", "Open the settings panel and print what it shows");
  show->add_flag("--json", context.json, "Print one JSON object: mainVolume, musicVolume, resolution, fps, effects, shadows");
  show->callback([&context] { Show(context); });

  CLI::App* set = settings->add_subcommand("set", "Set one widget of the settings panel and press Save");
  set->add_option("NAME", o->name, std::string("The setting: ") + std::string(kNames))->required();
  set->add_option("VALUE", o->value,
                  "mainVolume/musicVolume 0 to 1; resolution a drop-down entry (Current, Default, WxH); "
                  "fps 0 to 1000 (0 means 60); effects/shadows on or off")
      ->required();
  set->callback([&context, o] { Set(context, *o); });
}

}  // namespace gloamrest::app
