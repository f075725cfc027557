#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

// The menu's achievements: the lifetime kill count, the best score, the seven
// kill-count badges with their progress texts and the dance badge. Badges not
// yet earned are dimmed. The values are read once, when the panel is created.
class AchievementsPanel : public gloam::Component {
public:
  static constexpr std::array<std::int32_t, 7> kThresholds{50, 100, 250, 500, 1000, 2500, 5000};
  static constexpr float kDimmedAlpha = 0.3f;

private:
  std::int32_t score = 0;
  std::int32_t countzombie = 0;

public:
  gloam::ui::Text* countZombieText = nullptr;
  gloam::ui::Text* scoreText = nullptr;
  gloam::ui::Image* danceA = nullptr;
  gloam::ui::Image* kill50A = nullptr;
  gloam::ui::Image* kill100A = nullptr;
  gloam::ui::Image* kill250A = nullptr;
  gloam::ui::Image* kill500A = nullptr;
  gloam::ui::Image* kill1000A = nullptr;
  gloam::ui::Image* kill2500A = nullptr;
  gloam::ui::Image* kill5000A = nullptr;
  std::vector<gloam::ui::Text*> textA;  // progress texts, in threshold order

  void SetAchievements();
  // Dims a badge: alpha 0.3, the colour kept.
  static gloam::ui::Image* setAlpha(gloam::ui::Image* image);

  static void Reflect(gloam::TypeBuilder<AchievementsPanel>& t);

protected:
  void Start() override;

private:
  std::array<gloam::ui::Image*, 7> KillBadges() const;
};

}  // namespace GUIScripts
