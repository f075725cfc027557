#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {
class Dropdown;
class InputField;
class Slider;
class Toggle;
}  // namespace gloam::ui

namespace GUIScripts {

/// The settings panel (on "Canvas/Settings/Panel"): shows the stored settings when it starts,
/// applies the master volume and the screen resolution as soon as they change, and stores
/// everything on Save. The match and the music read the rest when they start.
class SettingsPanel : public gloam::Component {
private:
  float mainV = 1.0f;
  float musicV = 0.1f;

public:
  /// The master volume, 0..1 (scene data; required).
  gloam::ui::Slider* slider_mainV = nullptr;
  /// The music volume, 0..1 (scene data; required).
  gloam::ui::Slider* slider_musicV = nullptr;

private:
  std::string resolution;

public:
  /// The resolutions: "Current", "Default" (the display's own, recorded at the first run) or "WxH"
  /// (scene data; required).
  gloam::ui::Dropdown* dropResolutions = nullptr;
  /// The frame-rate cap as typed (scene data; required).
  gloam::ui::InputField* inputFps = nullptr;
  /// Effects on (scene data; required).
  gloam::ui::Toggle* checkEffects = nullptr;
  /// Shadows on (scene data; required).
  gloam::ui::Toggle* checkShadows = nullptr;

  /// The numbers before and after the first "x" of the chosen resolution; empty when that side is
  /// not a decimal number.
  std::optional<std::int32_t> Width() const;
  /// The number after the first "x"; empty when it is not a decimal number.
  std::optional<std::int32_t> Height() const;

  /// Applies the master volume slider's value to the listener at once.
  void RefreshMainVolume();
  /// Applies the dropdown's choice at once, full screen: "Current" changes nothing, "Default" takes
  /// the recorded display resolution (and stores it as the choice), "WxH" that size; a choice that
  /// does not read as two numbers applies nothing.
  void Resolution();
  /// Stores the volumes, the chosen resolution, the frame-rate cap, effects and shadows in one
  /// preference save. A cap that is not a decimal number ends the save there: the cap, effects and
  /// shadows stay as stored.
  void Save();

  /// The resolution text chosen or loaded; empty until one is.
  const std::string& ChosenResolution() const { return resolution; }

  /// Scene data: the widgets above and the bindable RefreshMainVolume, Resolution and Save.
  static void Reflect(gloam::TypeBuilder<SettingsPanel>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
