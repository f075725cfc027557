#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/DateTime.h>

namespace roulette {

/// A wheel-panel cooldown of 4 hours kept twice: on the network clock under "timeRouletteServer"
/// for the check, and on the device clock under "timeRouletteLocal" for the display, which so needs
/// no network (on "Canvas/Wheel/LocalEndTime").
class timeBeta : public gloam::Component {
public:
  /// The label (scene data; required).
  gloam::ui::Text* counterText = nullptr;

  /// Fetches the HTTP time page (the fetcher of `time`); true when no end is stored or the stored
  /// one is strictly earlier. Throws StoredDateTimeError when the stored end does not read as a
  /// date-time.
  bool CanContinue();
  /// Stores both ends (network and device clock, 4 hours on) in one preference save and shows the
  /// device one.
  void Save();
  /// Takes `value` as the shown end.
  void Refresh(DateTime value);
  /// Takes `text` as the shown end; throws DateTimeFormatError for text that is not a date-time.
  void Refresh(std::string text);

  /// Named the other way round from the other timers: the daytime service here, local time, the
  /// minimum date-time on failure.
  static DateTime GetNistTime();
  /// The HTTP time page, local time; the minimum date-time on failure.
  static DateTime GetNistTime1();

  /// Scene data: counterText and the bindable Save and Refresh(text); a load fails (SceneLoadError)
  /// without the label.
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
