/*
 * Lets the player step through the energy pictures and store the one chosen. Enabling the panel
 * loads the record into avaliableEnergy and its selection into stateEnergy; Left and Right move
 * stateEnergy alone, and Save writes it to the record if that energy is owned. After each move the
 * matching picture is shown and the others hidden, with a notice over an energy not owned.
 */
#include <gloamrest/economy/EquipmentPanel.h>

#include <string_view>

#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {
namespace {

constexpr std::size_t kEnergyCount = 3;

}  // namespace

void EquipmentPanel::OnEnable() { RestoreEquipment(); }

void EquipmentPanel::RestoreEquipment() {
  const std::string stored =
      SecurePrefs::HasKey(keys::Energy) ? SecurePrefs::GetString(keys::Energy) : std::string(EnergyRecord::Default);
  // A record too short to hold a selection reads as the default. A longer one
  // keeps its flags, and a selection that names no energy shows Blue, which is
  // always owned, so a broken index neither reads out of range nor throws away
  // bought energies.
  const EnergyRecord record = EnergyRecord::FromStored(stored);
  // Keeps the text as the record read it, so a stored value that was too short is replaced by the
  // default for later ownership checks.
  avaliableEnergy = record.ToString();
  stateEnergy = record.SelectedIndex().value_or(EnergyRecord::Blue);
  ChangeImageEnergy();
}

// Steps round in a ring: with three pictures, left from 0 goes to 2, and Right from 2 goes back to
// 0.
void EquipmentPanel::Left() {
  if (stateEnergy == 0)
    stateEnergy = static_cast<std::int32_t>(energyImages.size()) - 1;
  else
    --stateEnergy;
  ChangeImageEnergy();
}

void EquipmentPanel::Right() {
  if (stateEnergy + 1 == static_cast<std::int32_t>(energyImages.size()))
    stateEnergy = 0;
  else
    ++stateEnergy;
  ChangeImageEnergy();
}

void EquipmentPanel::Save() {
  if (isAvaliableEnergy(stateEnergy)) {
    // Only the selection changes and the flags are carried over: "110.0" with stateEnergy 1
    // becomes "110.1".
    avaliableEnergy = EnergyRecord::FromStored(avaliableEnergy).WithSelected(stateEnergy).ToString();
    SecurePrefs::SetString(keys::Energy, avaliableEnergy);
  } else {
    // An energy not owned is never stored; the view returns to the first picture and the saved
    // record stays as it was.
    stateEnergy = 0;
    ChangeImageEnergy();
  }
}

void EquipmentPanel::ChangeImageEnergy() {
  // An index without a picture leaves the display unchanged.
  if (stateEnergy < 0 || static_cast<std::size_t>(stateEnergy) >= energyImages.size()) return;
  DisableAllEnergyButNotThis(energyImages[static_cast<std::size_t>(stateEnergy)]);
}

void EquipmentPanel::DisableAllEnergyButNotThis(gloam::SceneObject* image) {
  for (std::size_t i = 0; i < energyImages.size(); ++i) {
    gloam::SceneObject* picture = energyImages[i];
    if (!picture) continue;
    if (picture != image) {
      picture->SetActive(false);
    } else {
      picture->SetActive(true);
      // The loop index doubles as the flag index, so the pictures must stand in the same order as
      // the flags in the record.
      if (closedTextEnergy) closedTextEnergy->SetActive(!isAvaliableEnergy(static_cast<std::int32_t>(i)));
    }
  }
}

bool EquipmentPanel::isAvaliableEnergy(std::int32_t index) const {
  return EnergyRecord::FromStored(avaliableEnergy).Owned(index);
}

void EquipmentPanel::Reflect(gloam::TypeBuilder<EquipmentPanel>& t) {
  t.Field("energyImages", &EquipmentPanel::energyImages)
      .Field("closedTextEnergy", &EquipmentPanel::closedTextEnergy)
      .Method("RestoreEquipment", &EquipmentPanel::RestoreEquipment)
      .Method("Left", &EquipmentPanel::Left)
      .Method("Right", &EquipmentPanel::Right)
      .Method("Save", &EquipmentPanel::Save);
  // Reports the first problem found. The count is tested first because the picture order and the
  // ring in Left and Right both rest on it.
  t.Check([](const EquipmentPanel& p) -> std::string {
    if (p.energyImages.size() != kEnergyCount)
      return "energyImages: needs exactly three pictures, Blue, Red and Black in this order";
    for (const gloam::SceneObject* picture : p.energyImages)
      if (!picture) return "energyImages: every entry needs a picture";
    if (!p.closedTextEnergy) return "closedTextEnergy: needs the not-owned notice";
    return "";
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::EquipmentPanel, "GUIScripts::EquipmentPanel");
