#include "menus/StartGame.h"

#include <string>

#include "economy/StoredKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Screen.h"
#include "platform/engine/scenedata/Registration.h"

namespace GUIScripts {

void StartGame::Start() {
  if (gloam::Prefs::HasKey(keys::MainVolume)) gloam::AudioListener::setVolume(gloam::Prefs::GetFloat(keys::MainVolume));

  // Once per install: the display's own mode becomes the "Default" choice.
  if (!gloam::Prefs::HasKey(keys::Resolution)) {
    const gloam::Resolution display = gloam::Screen::currentResolution();
    gloam::Prefs::SetString(keys::Resolution, std::to_string(display.width) + "x" + std::to_string(display.height));
  }

  const std::int32_t fps = gloam::Prefs::GetInt(keys::Fps);
  gloam::Application::setTargetFrameRate(fps != 0 ? fps : 60);
}

void StartGame::Reflect(gloam::TypeBuilder<StartGame>& /*t*/) {}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::StartGame, "GUIScripts::StartGame");
