/*
 * Raises the dance event on each press and, while the achievement is still unearned, records it
 * and shows its banner for kBannerTime seconds. Start loads the stored flag, which Go tests and
 * then sets both in Prefs and in memory.
 */
#include <gloamrest/menus/buttonDance.h>

#include <string>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace GUIScripts {

void buttonDance::Start() { DanceAchievement = gloam::Prefs::GetInt(keys::DanceAchievement); }

void buttonDance::Go() {
  other::EventManager::Dance();
  // Comes after Dance, so the dance itself is raised on every press and just the award is skipped.
  if (DanceAchievement != 0) return;
  gloam::Prefs::SetInt(keys::DanceAchievement, 1);
  achievementsTextObject->SetActive(true);
  achievementsText->text = kBannerText;
  achievementsBackground->SetActive(true);
  // The stored flag is loaded only in Start, so the copy in memory has to change too or the next
  // press would show the banner again.
  DanceAchievement = 1;
  StartRoutine(HideBanner());
}

gloam::Routine buttonDance::HideBanner() {
  co_await gloam::WaitForSeconds{kBannerTime};
  achievementsBackground->SetActive(false);
  achievementsTextObject->SetActive(false);
}

void buttonDance::Reflect(gloam::TypeBuilder<buttonDance>& t) {
  t.Field("achievementsBackground", &buttonDance::achievementsBackground)
      .Field("achievementsTextObject", &buttonDance::achievementsTextObject)
      .Field("achievementsText", &buttonDance::achievementsText)
      .Method("Go", &buttonDance::Go);
  t.Check([](const buttonDance& b) -> std::string {
    if (!b.achievementsBackground || !b.achievementsTextObject || !b.achievementsText)
      return "achievementsBackground, achievementsTextObject and achievementsText must name the dance banner";
    return {};
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::buttonDance, "GUIScripts::buttonDance");
