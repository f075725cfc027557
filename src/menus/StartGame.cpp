/*
 * Applies the stored master volume and the frame rate when its scene starts, and records the
 * display size that the settings panel offers as Default.
 */
#include <gloamrest/menus/StartGame.h>

#include <string>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/device/Screen.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {

void StartGame::Start() {
  // With nothing stored the listener keeps the volume it has.
  if (gloam::Prefs::HasKey(keys::MainVolume)) gloam::AudioListener::setVolume(gloam::Prefs::GetFloat(keys::MainVolume));

  // Once per install: the display's own mode becomes the "Default" choice.
  if (!gloam::Prefs::HasKey(keys::Resolution)) {
    const gloam::Resolution display = gloam::Screen::currentResolution();
    // Gives text such as 1920x1080, the form SettingsPanel splits at the x.
    gloam::Prefs::SetString(keys::Resolution, std::to_string(display.width) + "x" + std::to_string(display.height));
  }

  // A value of 0 counts as no choice and becomes 60.
  const std::int32_t fps = gloam::Prefs::GetInt(keys::Fps);
  gloam::Application::setTargetFrameRate(fps != 0 ? fps : 60);
}

void StartGame::Reflect(gloam::TypeBuilder<StartGame>& /*t*/) {}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::StartGame, "GUIScripts::StartGame");
