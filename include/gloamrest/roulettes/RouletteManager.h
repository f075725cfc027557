#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

class AdmobRewarded;
class Roulette;
class TimeRoulette;

// The slot roulette's button: once per cooldown of 2 hours, the first press
// shows the rewarded ad and starts the cooldown; the ad's reward arms the
// roulette; the next press spins it. The label shows the description or the
// time left.
class RouletteManager : public gloam::Component {
public:
  ::Roulette* roulette = nullptr;
  AdmobRewarded* admobRewarded = nullptr;

private:
  // The application's single shared cooldown keeper.
  TimeRoulette* time = nullptr;

public:
  gloam::ui::Text* textRoulette = nullptr;

private:
  bool isAdsFinished = false;
  bool isBlock = true;
  std::string textAbout;

public:
  void Click();
  // The rewarded ad granted its reward: the next press spins.
  void AdFinished();
  // Shows the description again; while `condition` holds it stays shown.
  void Block(bool condition);

  bool IsAdsFinished() const { return isAdsFinished; }
  bool IsBlock() const { return isBlock; }

  static void Reflect(gloam::TypeBuilder<RouletteManager>& t);

protected:
  void Start() override;
  void Update() override;
};
