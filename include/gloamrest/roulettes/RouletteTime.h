#pragma once

#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/DateTime.h>

namespace roulette {

/// A wheel-panel cooldown of 4 hours on the HTTP time page's clock, its end kept under
/// "timeRoulette" (shared with the slot roulette's timer) and shown as a clock time (on
/// "Canvas/Wheel/EndTime"). Each activation shows the stored end, or nothing once the page says it
/// has passed; a stored end that is not a date-time throws StoredDateTimeError out of the
/// activation (the engine logs it).
class time : public gloam::Component {
public:
  /// The label (scene data; required).
  gloam::ui::Text* counterText = nullptr;

  /// Fetches the time page; true when the end of the last enable, save or refresh is strictly
  /// earlier (a failed fetch gives the minimum date-time, so false).
  bool CanContinue();
  /// Stores and shows an end 4 hours after the time of the last CanContinue.
  void Save();
  /// Takes `text` as the end and shows it; throws DateTimeFormatError for text that is not a
  /// date-time.
  void Refresh(std::string text);

  /// The HTTP time page, local time; the minimum date-time on failure.
  static DateTime GetNistTime();
  /// The daytime service, local time; the minimum date-time on failure.
  static DateTime GetNistTime1();

  /// Scene data: counterText and the bindable Save and Refresh; a load fails (SceneLoadError)
  /// without the label.
  static void Reflect(gloam::TypeBuilder<time>& t);

protected:
  void OnEnable() override;

private:
  void Show(const std::string& text);

  DateTime savedTime;
  DateTime serverTime;
};

}  // namespace roulette
