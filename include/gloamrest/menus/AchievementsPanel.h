#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

/// The menu's achievements (on "Canvas/Achievements", opened by "Canvas/AchievementsButton"): the
/// lifetime kill count, the best score, the seven kill-count badges with their progress texts
/// ("37/50") and the dance badge. Badges not yet earned are dimmed. The values are read from the
/// preference store ("CountZombie", "score", "DanceAchievement") once, at the panel's first step.
class AchievementsPanel : public gloam::Component {
public:
  /// The kill counts of the seven badges, as the score's milestones.
  static constexpr std::array<std::int32_t, 7> kThresholds{50, 100, 250, 500, 1000, 2500, 5000};
  /// The alpha of a badge not yet earned.
  static constexpr float kDimmedAlpha = 0.3f;

private:
  std::int32_t score = 0;
  std::int32_t countzombie = 0;

public:
  /// Shows "count zombie: N" (scene data; required).
  gloam::ui::Text* countZombieText = nullptr;
  /// Shows "best score: N" (scene data; required).
  gloam::ui::Text* scoreText = nullptr;
  /// The dance badge (scene data; required).
  gloam::ui::Image* danceA = nullptr;
  /// The kill badges, one per threshold (scene data; each required).
  gloam::ui::Image* kill50A = nullptr;  ///< 50 kills
  gloam::ui::Image* kill100A = nullptr;  ///< 100 kills
  gloam::ui::Image* kill250A = nullptr;  ///< 250 kills
  gloam::ui::Image* kill500A = nullptr;  ///< 500 kills
  gloam::ui::Image* kill1000A = nullptr;  ///< 1000 kills
  gloam::ui::Image* kill2500A = nullptr;  ///< 2500 kills
  gloam::ui::Image* kill5000A = nullptr;  ///< 5000 kills
  /// The progress texts, in threshold order (scene data; exactly seven).
  std::vector<gloam::ui::Text*> textA;

  /// Dims the badges not earned and writes the progress texts from the counts read at start.
  void SetAchievements();
  /// Dims a badge: alpha 0.3, the colour kept; returns it (null stays null).
  static gloam::ui::Image* setAlpha(gloam::ui::Image* image);

  /// Scene data: the fields above; a load fails (SceneLoadError) on the rules given with them.
  static void Reflect(gloam::TypeBuilder<AchievementsPanel>& t);

protected:
  void Start() override;

private:
  std::array<gloam::ui::Image*, 7> KillBadges() const;
};

}  // namespace GUIScripts
