#pragma once

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

/// The save-me stock: revives the player owns (on "Save Mgr" in the game scenes), read from the
/// secure store ("saveme") at its first step.
class SaveMe : public gloam::Component {
public:
  /// The stock held; `countSaveMe.GetValue()` reads it.
  Safe::SafeInt countSaveMe;

  /// With at least one left: one fewer, raises SaveMeEvent and RecycleZombieEvent and restores full
  /// health; with none, nothing. Does not save.
  void StartSaveMe();
  /// Writes the stock to the secure store (StartSaveMe does not).
  void Save();
  /// One more save-me (no cap, but it never wraps past the 32-bit maximum); not saved.
  void AddEnergy();

  /// Scene data: the bindable StartSaveMe, Save and AddEnergy.
  static void Reflect(gloam::TypeBuilder<SaveMe>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
