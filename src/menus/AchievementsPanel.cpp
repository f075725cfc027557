/*
 * Shows the stored kill total and best score, and marks which achievements are still to be earned.
 * Start reads both totals before it calls SetAchievements, which compares the kill total with each
 * threshold, dims the badges not yet reached and fills the progress labels. Prefs is read only as
 * the panel starts, so later changes there do not show.
 */
#include <gloamrest/menus/AchievementsPanel.h>

#include <string>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {

void AchievementsPanel::Start() {
  countzombie = gloam::Prefs::GetInt(keys::CountZombie);
  score = gloam::Prefs::GetInt(keys::Score);
  countZombieText->text = "count zombie: " + std::to_string(countzombie);
  scoreText->text = "best score: " + std::to_string(score);
  SetAchievements();
}

void AchievementsPanel::SetAchievements() {
  if (gloam::Prefs::GetInt(keys::DanceAchievement) != 1) setAlpha(danceA);
  const auto badges = KillBadges();
  // One index ties kThresholds, badges and textA together, so all three need the same order. With
  // 120 kills the 100 label reads 100/100, while the 250 badge is dimmed and its label reads
  // 120/250.
  for (std::size_t i = 0; i < kThresholds.size(); ++i) {
    const std::int32_t t = kThresholds[i];
    if (countzombie < t) setAlpha(badges[i]);
    const std::string goal = "/" + std::to_string(t);
    textA[i]->text = (countzombie < t ? std::to_string(countzombie) : std::to_string(t)) + goal;
  }
}

// Only sets the dimmed alpha; nothing here raises it again.
gloam::ui::Image* AchievementsPanel::setAlpha(gloam::ui::Image* image) {
  if (image) image->color.a = kDimmedAlpha;
  return image;
}

// Lowest threshold first, to line up with kThresholds; a new threshold needs a badge here too.
std::array<gloam::ui::Image*, 7> AchievementsPanel::KillBadges() const {
  return {kill50A, kill100A, kill250A, kill500A, kill1000A, kill2500A, kill5000A};
}

void AchievementsPanel::Reflect(gloam::TypeBuilder<AchievementsPanel>& t) {
  t.Field("countZombieText", &AchievementsPanel::countZombieText)
      .Field("scoreText", &AchievementsPanel::scoreText)
      .Field("danceA", &AchievementsPanel::danceA)
      .Field("kill50A", &AchievementsPanel::kill50A)
      .Field("kill100A", &AchievementsPanel::kill100A)
      .Field("kill250A", &AchievementsPanel::kill250A)
      .Field("kill500A", &AchievementsPanel::kill500A)
      .Field("kill1000A", &AchievementsPanel::kill1000A)
      .Field("kill2500A", &AchievementsPanel::kill2500A)
      .Field("kill5000A", &AchievementsPanel::kill5000A)
      .Field("textA", &AchievementsPanel::textA);
  t.Check([](const AchievementsPanel& p) -> std::string {
    if (!p.countZombieText || !p.scoreText) return "countZombieText and scoreText must name the two total labels";
    if (!p.danceA) return "danceA must name the dance badge (UI::Image)";
    for (const gloam::ui::Image* badge : p.KillBadges())
      if (!badge) return "kill50A to kill5000A must each name a kill badge (UI::Image)";
    // SetAchievements indexes textA by threshold, so a shorter list would be read past its end.
    if (p.textA.size() != kThresholds.size())
      return "textA: needs exactly seven progress labels, for 50, 100, 250, 500, 1000, 2500 and 5000 kills";
    for (const gloam::ui::Text* label : p.textA)
      if (!label) return "textA: every entry needs a label (UI::Text)";
    return {};
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::AchievementsPanel, "GUIScripts::AchievementsPanel");
