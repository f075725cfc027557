#pragma once

#include <array>
#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

class Coins;

// The survival score (one point a frame while alive), the stored best, and the
// lifetime kill count whose milestones show a banner and pay coins.
class score : public gloam::Component {
public:
  struct Milestone {
    std::int32_t kills;
    const char* text;
    std::int32_t coins;
  };
  static constexpr std::array<Milestone, 7> kMilestones{{
      {50, "kill 50 enemy", 3},
      {100, "kill 100 enemy", 7},
      {250, "kill 250 enemy", 10},
      {500, "kill 500 enemy", 25},
      {1000, "kill 1000 enemy", 50},
      {2500, "kill 2500 enemy", 75},
      {5000, "kill 5000 enemy", 100},
  }};
  static constexpr float kBannerTime = 2.0f;

private:
  std::int32_t count = 0;
  std::int32_t countZombie = 0;
  std::int32_t bestscore = 0;

public:
  bool isPaused = false;

private:
  std::int32_t maxValue = 1000000000;
  gloam::ui::Text* TextScore = nullptr;

public:
  gloam::SceneObject* achievementsBackground = nullptr;
  gloam::SceneObject* achievementsTextObject = nullptr;
  gloam::ui::Text* achievementsText = nullptr;
  gloam::SceneObject* coins = nullptr;

  // Button targets; the parameterless Pause is also the DeathEvent handler.
  void Pause();
  void Pause(bool condition);
  void AgainKey();
  void StartAgain();
  void SaveScore();
  void ResetScore();

  std::int32_t getBestScore() const { return bestscore; }
  std::int32_t getCurrentScore() const { return count; }

  static void Reflect(gloam::TypeBuilder<score>& t);

protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  void CountZombieAdd();
  void AddCount(std::int32_t i);
  void ShowCount();
  void Achievements();
  gloam::Routine AchievementsPause();

  Coins* coinsComponent = nullptr;  // looked up once, at start

  friend struct ScoreTestAccess;  // tests reach the ceiling without a billion frames
};

}  // namespace GUIScripts
