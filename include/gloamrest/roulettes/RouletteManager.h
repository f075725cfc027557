#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

class AdmobRewarded;
class Roulette;
class TimeRoulette;

/// The slot roulette's button (on "Canvas/RouletteButton"): once per cooldown of 2 hours, the first
/// press shows the rewarded ad and starts the cooldown; the ad's reward arms the roulette; the next
/// press spins it. The label shows the description until the first press, then the time left. The
/// cooldown is a ::TimeRoulette found in the scene, else one shared by the engine for the rest of
/// the run.
class RouletteManager : public gloam::Component {
public:
  /// The strip a press spins (scene data; required).
  ::Roulette* roulette = nullptr;
  /// The rewarded ad the first press shows (scene data; required).
  AdmobRewarded* admobRewarded = nullptr;

private:
  // The application's single shared cooldown keeper.
  TimeRoulette* time = nullptr;

public:
  /// The label: the description, or the time left as "h:m:s" (scene data; required).
  gloam::ui::Text* textRoulette = nullptr;

private:
  bool isAdsFinished = false;
  bool isBlock = true;
  std::string textAbout;

public:
  /// Spins the armed roulette; otherwise asks the cooldown (an NTP fetch) and, when it is over,
  /// shows the ad and starts a new cooldown, whether an ad was loaded or not. A failed fetch throws
  /// gloam::NetworkError out of the press: no ad, no cooldown.
  void Click();
  /// The rewarded ad granted its reward: the next press spins.
  void AdFinished();
  /// Shows the description again; while `condition` holds it stays shown instead of the time left.
  void Block(bool condition);

  /// True between the reward and the press that spins.
  bool IsAdsFinished() const { return isAdsFinished; }
  /// True while the label shows the description.
  bool IsBlock() const { return isBlock; }

  /// Scene data: the fields above and the bindable Click, Block and AdFinished; a load fails
  /// (SceneLoadError) without any of the fields.
  static void Reflect(gloam::TypeBuilder<RouletteManager>& t);

protected:
  void Start() override;
  void Update() override;
};
