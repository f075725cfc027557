/*
 * Keeps a 4-hour cooldown on the time page's clock and shows its end as a clock time. CanContinue
 * fetches the current time into serverTime, and Save adds the four hours to that value without
 * fetching again, so CanContinue has to run first. The end is stored as text, which OnEnable reads
 * back.
 */
#include <gloamrest/roulettes/RouletteTime.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include <gloamrest/roulettes/StoredDateTime.h>

namespace roulette {

void time::OnEnable() {
  if (const std::optional<DateTime> stored = ReadStoredDateTime(keys::TimeRoulette, false)) {
    savedTime = *stored;
    // A page that does not answer gives the minimum, so the end stays shown.
    Show(savedTime < GetNistTime() ? std::string() : savedTime.ToClockText());
  } else {
    savedTime = DateTime::MinValue();
    Show({});
  }
}

bool time::CanContinue() {
  serverTime = GetNistTime();
  // The exact end still counts as waiting. A failed fetch gives the minimum date-time, and no
  // saved end is below that, so the answer is false.
  return savedTime < serverTime;
}

void time::Save() {
  const DateTime end = serverTime.AddHours(4);
  const std::string text = end.ToStorageText();
  gloam::Prefs::SetString(keys::TimeRoulette, text);
  savedTime = end;
  Refresh(text);
}

void time::Refresh(std::string text) {
  // Stores nothing; text that is not a date-time throws before the label changes.
  savedTime = DateTime::Parse(text);
  Show(savedTime.ToClockText());
}

DateTime time::GetNistTime() { return NetworkTimeFetch::TimePage(); }

DateTime time::GetNistTime1() { return NetworkTimeFetch::Daytime(); }

void time::Show(const std::string& text) {
  if (counterText) counterText->text = text;
}

void time::Reflect(gloam::TypeBuilder<time>& t) {
  t.Field("counterText", &time::counterText)
      .Method("Save", &time::Save)
      .Method("Refresh", &time::Refresh)
      .Check([](const time& c) -> std::string { return c.counterText ? "" : "counterText must name a text label"; });
}

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::time, "roulette::time");
