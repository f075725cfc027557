#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/DateTime.h>

namespace roulette {

// A wheel-panel cooldown of 4 hours kept twice: on the network clock under
// "timeRouletteServer" for the check, and on the device clock under
// "timeRouletteLocal" for the display, which so needs no network.
class timeBeta : public gloam::Component {
public:
  gloam::ui::Text* counterText = nullptr;

  // Fetches the HTTP time page (the fetcher of `time`); true when no end is
  // stored or the stored one is strictly earlier. Throws DateTimeFormatError
  // when the stored end does not read as a date-time.
  bool CanContinue();
  void Save();
  void Refresh(DateTime value);
  // Throws DateTimeFormatError for text that is not a date-time.
  void Refresh(std::string text);

  // Named the other way round from the other timers: the daytime service here,
  // local time, the minimum date-time on failure.
  static DateTime GetNistTime();
  // The HTTP time page, local time; the minimum date-time on failure.
  static DateTime GetNistTime1();

  static void Reflect(gloam::TypeBuilder<timeBeta>& t);

protected:
  void OnEnable() override;

private:
  void Show(const std::string& text);

  DateTime savedTime;
  DateTime serverTime;
  DateTime savedserverTime;
};

}  // namespace roulette
