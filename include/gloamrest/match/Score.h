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

/// The survival score (one point a frame while alive), the stored best, and the
/// lifetime kill count whose milestones show a banner and pay coins. In the
/// built-in game scenes it sits on "Canvas/Score", beside the text widget that
/// shows the score as ten digits ("0000000042").
///
/// Stored values: the best under "score" and the kill count under "CountZombie"
/// (plain preferences), read at its first step; only SaveScore writes the kill
/// count, so the kills of a match that ends without it are not stored.
class score : public gloam::Component {
public:
  /// One milestone of the lifetime kill count: the banner text and the coins paid.
  struct Milestone {
    std::int32_t kills;  ///< the lifetime kill count that reaches it
    const char* text;  ///< the banner's text
    std::int32_t coins;  ///< the coins paid
  };
  /// The milestones, tested every frame (also while paused) against the kill count.
  static constexpr std::array<Milestone, 7> kMilestones{{
      {50, "kill 50 enemy", 3},
      {100, "kill 100 enemy", 7},
      {250, "kill 250 enemy", 10},
      {500, "kill 500 enemy", 25},
      {1000, "kill 1000 enemy", 50},
      {2500, "kill 2500 enemy", 75},
      {5000, "kill 5000 enemy", 100},
  }};
  /// Seconds of game time the milestone banner stays up (a time scale of 0 holds it).
  static constexpr float kBannerTime = 2.0f;
  /// The score's ceiling unless scene data sets another: one thousand million.
  static constexpr std::int32_t kMaxValue = 1000000000;

private:
  std::int32_t count = 0;
  std::int32_t countZombie = 0;
  std::int32_t bestscore = 0;

public:
  /// True while the score must not grow: set by DeathEvent and Pause, cleared
  /// by AgainKey, StartAgain and Pause(false).
  bool isPaused = false;
  /// The score stops growing when it reaches this (scene data "maxValue", at
  /// least 1; kMaxValue when not given). Ten digits show any value it can hold.
  std::int32_t maxValue = kMaxValue;

private:
  gloam::ui::Text* TextScore = nullptr;

public:
  /// The milestone banner's background object (scene data; required).
  gloam::SceneObject* achievementsBackground = nullptr;
  /// The banner's text object (scene data; required).
  gloam::SceneObject* achievementsTextObject = nullptr;
  /// The banner's text widget, given the milestone's text (scene data; required).
  gloam::ui::Text* achievementsText = nullptr;
  /// The object carrying GUIScripts::Coins, paid at each milestone (scene data; required).
  gloam::SceneObject* coins = nullptr;

  /// Stops the score; the hub's DeathEvent calls this one. Bindable as "Pause".
  void Pause();
  /// Stops (true) or resumes (false) the score. Bindable as "Pause" with a bool.
  void Pause(bool condition);
  /// Resumes the score (the "again" button).
  void AgainKey();
  /// Resumes the score, then SaveScore.
  void StartAgain();
  /// In one preference save: a score above the best is stored under "score",
  /// becomes the best and the score starts over from 0 (a score that is not a
  /// new best keeps counting from where it is); the kill count is stored always.
  void SaveScore();
  /// Stores a score above the best as the new best, then starts the score over
  /// from 0 and shows it. Does not store the kill count.
  void ResetScore();

  /// The best score: the stored one, or a better one saved since.
  std::int32_t getBestScore() const { return bestscore; }
  /// The score of the running match: frames counted alive and not paused.
  std::int32_t getCurrentScore() const { return count; }

  /// Scene data: the banner, "coins" and "maxValue" fields and the bindable
  /// calls above. A load fails (SceneLoadError) when the own object has no
  /// UI::Text, the banner or coins is missing, or maxValue is below 1.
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
};

}  // namespace GUIScripts
