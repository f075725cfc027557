/*
 * Keeps the end of one 4-hour cooldown twice: on the server's clock, which CanContinue tests, and
 * on the device's clock, which the label shows. OnEnable can therefore fill the label without a
 * fetch. Save reuses the server time that CanContinue fetched, so CanContinue has to run first.
 */
#include <gloamrest/roulettes/RouletteTimeBeta.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include <gloamrest/roulettes/RouletteTime.h>
#include <gloamrest/roulettes/StoredDateTime.h>

namespace roulette {

void timeBeta::OnEnable() {
  if (const std::optional<DateTime> stored = ReadStoredDateTime(keys::TimeRouletteLocal, false)) {
    savedTime = *stored;
    Show(savedTime < DateTime::Now() ? std::string() : savedTime.ToClockText());
  } else {
    Show({});
  }
}

bool timeBeta::CanContinue() {
  // The qualifier matters: the plain name would be timeBeta's own method, which asks the daytime
  // service, not the time page. The fetch comes before the stored end is looked up because Save
  // needs serverTime even when nothing is stored yet.
  serverTime = time::GetNistTime();
  const std::optional<DateTime> stored = ReadStoredDateTime(keys::TimeRouletteServer, false);
  if (!stored) return true;
  savedserverTime = *stored;
  return savedserverTime < serverTime;
}

void timeBeta::Save() {
  gloam::Prefs::Batch batch;  // the two ends of the cooldown are one save
  gloam::Prefs::SetString(keys::TimeRouletteServer, serverTime.AddHours(4).ToStorageText());
  gloam::Prefs::SetString(keys::TimeRouletteLocal, DateTime::Now().AddHours(4).ToStorageText());
  Refresh(DateTime::Now().AddHours(4));
}

// Changes the value in memory and the label but stores nothing.
void timeBeta::Refresh(DateTime value) {
  savedTime = value;
  Show(savedTime.ToClockText());
}

void timeBeta::Refresh(std::string text) { Refresh(DateTime::Parse(text)); }

DateTime timeBeta::GetNistTime() { return NetworkTimeFetch::Daytime(); }

DateTime timeBeta::GetNistTime1() { return NetworkTimeFetch::TimePage(); }

void timeBeta::Show(const std::string& text) {
  if (counterText) counterText->text = text;
}

void timeBeta::Reflect(gloam::TypeBuilder<timeBeta>& t) {
  // Refresh is overloaded, so the cast is needed to pick the version that takes text.
  t.Field("counterText", &timeBeta::counterText)
      .Method("Save", &timeBeta::Save)
      .Method("Refresh", static_cast<void (timeBeta::*)(std::string)>(&timeBeta::Refresh))
      .Check([](const timeBeta& c) -> std::string { return c.counterText ? "" : "counterText must name a text label"; });
}

}  // namespace roulette

GLOAM_REGISTER_COMPONENT(roulette::timeBeta, "roulette::timeBeta");
