#pragma once

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

// The save-me stock: revives the player owns.
class SaveMe : public gloam::Component {
public:
  Safe::SafeInt countSaveMe;

  // Button targets.
  // Spends one save-me and revives the player, if any is left.
  void StartSaveMe();
  // Writes the stock to the secure store (StartSaveMe does not).
  void Save();
  // One more save-me, not saved.
  void AddEnergy();

  static void Reflect(gloam::TypeBuilder<SaveMe>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
