/*
 * Lets the player view and change volume, resolution, frame rate, effects and shadows. Start
 * copies stored values into the widgets, with defaults for most where nothing is stored.
 * RefreshMainVolume and Resolution act at once on the listener and the screen, whereas Save writes
 * the choices to Prefs. The resolution travels as text such as 1920x1080 in one field, which Width
 * and Height split and Save stores, so Resolution has to run on a new choice before Save.
 */
#include <gloamrest/menus/SettingsPanel.h>

#include <cctype>
#include <charconv>
#include <string_view>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/device/Screen.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>

namespace GUIScripts {
namespace {

// Compared with the drop-down's caption, so the entries in the scene data must use exactly these
// words.
constexpr std::string_view kCurrent = "Current";
constexpr std::string_view kDefault = "Default";

// A decimal integer as a player types it: blanks around it and a sign are
// fine, anything else (or a number beyond 32 bits) is not a number.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: 60fps parses as 60 but stops before the end, and 3000000000 is out of
  // range.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string CaptionOf(const gloam::ui::Dropdown& drop) {
  return drop.captionText ? drop.captionText->text : std::string();
}

}  // namespace

// Takes the text before the first x: 1920x1080 gives 1920. Blanks around the number are accepted,
// and a missing x or a bad number gives nullopt.
std::optional<std::int32_t> SettingsPanel::Width() const {
  const std::size_t x = resolution.find('x');
  if (x == std::string::npos) return std::nullopt;
  return ParseDecimal(std::string_view(resolution).substr(0, x));
}

std::optional<std::int32_t> SettingsPanel::Height() const {
  const std::size_t x = resolution.find('x');
  if (x == std::string::npos) return std::nullopt;
  // Everything after the first x must be one number, so 1920x1080x60 has a width but no height.
  return ParseDecimal(std::string_view(resolution).substr(x + 1));
}

void SettingsPanel::Start() {
  mainV = gloam::Prefs::GetFloat(keys::MainVolume, 1.0f);
  slider_mainV->SetValue(mainV);
  // Reads the slider, so it has to follow SetValue above.
  RefreshMainVolume();

  // Only shown here; Music reads the stored value itself when it starts.
  musicV = gloam::Prefs::GetFloat(keys::MusicVolume, 0.1f);
  slider_musicV->SetValue(musicV);

  if (gloam::Prefs::HasKey(keys::ResolutionSelected)) {
    resolution = gloam::Prefs::GetString(keys::ResolutionSelected);
    // The caption only: the chosen entry stays as it is.
    if (dropResolutions->captionText) dropResolutions->captionText->text = resolution;
  }

  inputFps->text = gloam::Prefs::HasKey(keys::Fps) ? std::to_string(gloam::Prefs::GetInt(keys::Fps)) : "60";

  // With nothing stored, effects start checked and shadows unchecked. In both keys a stored 1
  // means checked, whatever the name EffectsOff suggests.
  checkEffects->SetIsOn(!gloam::Prefs::HasKey(keys::EffectsOff) || gloam::Prefs::GetInt(keys::EffectsOff) == 1);
  checkShadows->SetIsOn(gloam::Prefs::HasKey(keys::Shadows) && gloam::Prefs::GetInt(keys::Shadows) == 1);
}

void SettingsPanel::RefreshMainVolume() { gloam::AudioListener::setVolume(slider_mainV->value()); }

void SettingsPanel::Resolution() {
  const std::string caption = CaptionOf(*dropResolutions);
  if (caption == kCurrent) return;
  if (caption == kDefault) {
    // StartGame stored the display's size under this key. The choice is saved at once here, which
    // is why Save can pass over Default.
    resolution = gloam::Prefs::GetString(keys::Resolution);
    gloam::Prefs::SetString(keys::ResolutionSelected, resolution);
  } else {
    resolution = caption;
  }
  const auto width = Width();
  const auto height = Height();
  if (!width || !height) return;
  gloam::Screen::SetResolution(*width, *height, true);
}

void SettingsPanel::Save() {
  // One commit, also when a bad frame-rate text ends it early.
  gloam::Prefs::Batch batch;
  mainV = slider_mainV->value();
  musicV = slider_musicV->value();
  gloam::Prefs::SetFloat(keys::MainVolume, mainV);
  gloam::Prefs::SetFloat(keys::MusicVolume, musicV);

  // Stores the field, not the caption. Current and an empty caption name no size to keep.
  const std::string caption = CaptionOf(*dropResolutions);
  if (caption != kDefault && !caption.empty() && caption != kCurrent)
    gloam::Prefs::SetString(keys::ResolutionSelected, resolution);

  // A cap that is not a number ends the save here: the rest stays as stored.
  const auto fps = ParseDecimal(inputFps->text);
  if (!fps) return;
  gloam::Prefs::SetInt(keys::Fps, *fps);

  gloam::Prefs::SetInt(keys::EffectsOff, checkEffects->isOn() ? 1 : 0);
  gloam::Prefs::SetInt(keys::Shadows, checkShadows->isOn() ? 1 : 0);
}

void SettingsPanel::Reflect(gloam::TypeBuilder<SettingsPanel>& t) {
  t.Field("slider_mainV", &SettingsPanel::slider_mainV)
      .Field("slider_musicV", &SettingsPanel::slider_musicV)
      .Field("dropResolutions", &SettingsPanel::dropResolutions)
      .Field("inputFps", &SettingsPanel::inputFps)
      .Field("checkEffects", &SettingsPanel::checkEffects)
      .Field("checkShadows", &SettingsPanel::checkShadows)
      .Method("RefreshMainVolume", &SettingsPanel::RefreshMainVolume)
      .Method("Resolution", &SettingsPanel::Resolution)
      .Method("Save", &SettingsPanel::Save);
  // The methods above use these pointers untested, so each missing widget is reported here.
  t.Check([](const SettingsPanel& p) -> std::string {
    if (!p.slider_mainV) return "slider_mainV: needs the master volume slider";
    if (!p.slider_musicV) return "slider_musicV: needs the music volume slider";
    if (!p.dropResolutions) return "dropResolutions: needs the resolution drop-down";
    if (!p.inputFps) return "inputFps: needs the frame-rate input field";
    if (!p.checkEffects) return "checkEffects: needs the effects check box";
    if (!p.checkShadows) return "checkShadows: needs the shadows check box";
    return "";
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::SettingsPanel, "GUIScripts::SettingsPanel");
