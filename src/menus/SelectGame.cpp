#include <gloamrest/menus/SelectGame.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {

void SelectGame::selectClassic() { gloam::Prefs::SetInt(keys::Mode, 0); }

void SelectGame::selectBosses() { gloam::Prefs::SetInt(keys::Mode, 1); }

void SelectGame::selectForest() { StartLoad(&SelectGame::LoadForest); }

void SelectGame::selectWinter() { StartLoad(&SelectGame::LoadWinter); }

void SelectGame::selectSea() { StartLoad(&SelectGame::LoadSea); }

void SelectGame::StartLoad(gloam::Routine (SelectGame::*routine)()) {
  // A second level press while a scene loads would queue a second load that
  // replaces the first level a frame after it arrived: it is ignored.
  if (Loading()) return;
  StartRoutine((this->*routine)());
}

gloam::Routine SelectGame::LoadForest() { return LoadLevel(kForest); }

gloam::Routine SelectGame::LoadWinter() { return LoadLevel(kWinter); }

gloam::Routine SelectGame::LoadSea() { return LoadLevel(kSea); }

gloam::Routine SelectGame::LoadLevel(int buildIndex) {
  async = gloam::SceneManager::LoadSceneAsync(buildIndex);
  // The menu, and this routine with it, goes away when the level takes over.
  while (!async->isDone()) co_await gloam::NextFrame{};
}

void SelectGame::Reflect(gloam::TypeBuilder<SelectGame>& t) {
  t.Method("selectClassic", &SelectGame::selectClassic)
      .Method("selectBosses", &SelectGame::selectBosses)
      .Method("selectForest", &SelectGame::selectForest)
      .Method("selectWinter", &SelectGame::selectWinter)
      .Method("selectSea", &SelectGame::selectSea);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::SelectGame, "GUIScripts::SelectGame");
