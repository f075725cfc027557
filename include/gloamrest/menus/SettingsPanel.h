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

// The settings panel: shows the stored settings when it is created, applies
// the master volume and the screen resolution as soon as they change, and
// stores everything on Save. The match and the music read the rest when they
// start.
class SettingsPanel : public gloam::Component {
private:
  float mainV = 1.0f;
  float musicV = 0.1f;

public:
  gloam::ui::Slider* slider_mainV = nullptr;
  gloam::ui::Slider* slider_musicV = nullptr;

private:
  std::string resolution;

public:
  gloam::ui::Dropdown* dropResolutions = nullptr;
  gloam::ui::InputField* inputFps = nullptr;
  gloam::ui::Toggle* checkEffects = nullptr;
  gloam::ui::Toggle* checkShadows = nullptr;

  // The numbers before and after the first "x" of the chosen resolution;
  // empty when that side is not a decimal number.
  std::optional<std::int32_t> Width() const;
  std::optional<std::int32_t> Height() const;

  void RefreshMainVolume();
  void Resolution();
  void Save();

  const std::string& ChosenResolution() const { return resolution; }

  static void Reflect(gloam::TypeBuilder<SettingsPanel>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
