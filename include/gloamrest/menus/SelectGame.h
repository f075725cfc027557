#pragma once

#include <memory>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

/// The menu's mode and level buttons (on "Canvas/Select"): a mode button stores the mode the next
/// match plays, a level button loads that level's scene in the background; the menu goes when the
/// level takes over, a few frames later.
class SelectGame : public gloam::Component {
public:
  /// Build indices of the level scenes: game, wintergame, watergame.
  static constexpr int kForest = 1;  ///< "game"
  static constexpr int kWinter = 2;  ///< "wintergame"
  static constexpr int kSea = 3;  ///< "watergame"

  /// Stores "Mode" 0: classic.
  void selectClassic();
  /// Stores "Mode" 1: bosses only.
  void selectBosses();
  /// Loads "game" in the background; ignored while a level press is loading.
  void selectForest();
  /// Loads "wintergame" in the background; ignored while a level press is loading.
  void selectWinter();
  /// Loads "watergame" in the background; ignored while a level press is loading.
  void selectSea();

  /// True while a level press is loading its scene.
  bool Loading() const { return async && !async->isDone(); }

  /// Scene data: the five bindable calls.
  static void Reflect(gloam::TypeBuilder<SelectGame>& t);

private:
  void StartLoad(gloam::Routine (SelectGame::*routine)());
  gloam::Routine LoadForest();
  gloam::Routine LoadWinter();
  gloam::Routine LoadSea();
  gloam::Routine LoadLevel(int buildIndex);

  std::shared_ptr<gloam::AsyncOperation> async;
};

}  // namespace GUIScripts
