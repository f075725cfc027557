#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

/// The menu's energy picker (on "Canvas/Energy", opened by "Canvas/EnergyButton"): pages through
/// Blue, Red and Black and stores the shown one as the selection when it is owned. Every opening
/// starts from the stored record.
class EquipmentPanel : public gloam::Component {
private:
  std::int32_t stateEnergy = 0;  // the energy shown: 0 Blue, 1 Red, 2 Black

public:
  /// One picture per energy, in index order, only the shown one active (scene data; exactly three).
  std::vector<gloam::SceneObject*> energyImages;
  /// The not-owned notice, active while the shown energy is not owned (scene data; required).
  gloam::SceneObject* closedTextEnergy = nullptr;

private:
  std::string avaliableEnergy;  // the energy record as loaded or last saved

public:
  /// Reloads the stored record and shows the selected energy; a record whose selection names no
  /// energy shows Blue (always owned), a record too short reads as the default.
  void RestoreEquipment();
  /// Shows the previous energy, wrapping from Blue to Black.
  void Left();
  /// Shows the next energy, wrapping from Black to Blue.
  void Right();
  /// Stores the shown energy as the selection when it is owned; when it is not, stores nothing and
  /// shows Blue.
  void Save();

  /// The energy on show: 0 Blue, 1 Red, 2 Black.
  std::int32_t ShownEnergy() const { return stateEnergy; }
  /// The energy record as loaded or last saved.
  const std::string& Record() const { return avaliableEnergy; }

  /// Scene data: the fields above and the bindable calls; a load fails (SceneLoadError) on the
  /// rules given with the fields.
  static void Reflect(gloam::TypeBuilder<EquipmentPanel>& t);

protected:
  // Every opening starts from the stored selection and ownership.
  void OnEnable() override;

private:
  void ChangeImageEnergy();
  void DisableAllEnergyButNotThis(gloam::SceneObject* image);
  bool isAvaliableEnergy(std::int32_t index) const;
};

}  // namespace GUIScripts
