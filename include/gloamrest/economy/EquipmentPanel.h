#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

// The menu's energy picker: pages through Blue, Red and Black and stores the
// shown one as the selection when it is owned.
class EquipmentPanel : public gloam::Component {
private:
  std::int32_t stateEnergy = 0;  // the energy shown: 0 Blue, 1 Red, 2 Black

public:
  std::vector<gloam::SceneObject*> energyImages;  // one picture per energy, in index order
  gloam::SceneObject* closedTextEnergy = nullptr;  // the not-owned notice

private:
  std::string avaliableEnergy;  // the energy record as loaded or last saved

public:
  void RestoreEquipment();
  void Left();
  void Right();
  void Save();

  std::int32_t ShownEnergy() const { return stateEnergy; }
  const std::string& Record() const { return avaliableEnergy; }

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
