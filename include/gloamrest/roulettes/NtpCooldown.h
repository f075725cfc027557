#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/roulettes/DateTime.h>

/// The cooldown both NTP-gated timers keep (the base of ::TimeRoulette and roulette::TimeRoulette):
/// the end is stored as date-time text, the reference time is the last NTP time, advanced frame by
/// frame. The two timers differ only in where the end lives and how long a cooldown lasts; they
/// carry the same three fetchers.
class NtpCooldown : public gloam::Component {
public:
  /// Loads the stored end, fetches NTP time and answers whether the cooldown is over (the end
  /// strictly earlier; an absent end, or a secure one that does not decrypt, reads as the minimum).
  /// No cooldown ends later than the reference time plus its length: an end further ahead (a
  /// wrong time once fetched, an edited store) is taken as that bound, and after a successful
  /// fetch the bound is also stored, so the cooldown runs out. Throws gloam::NetworkError when the
  /// fetch fails and StoredDateTimeError when the stored end does not read as a date-time; either
  /// ends the operation that asked.
  bool IsCanContinue();
  /// Advances the reference time by this frame's game time and gives the time left as
  /// "{hours}:{minutes}:{seconds}" (no padding, the hours counted in total, not past whole days),
  /// or nothing once the cooldown is over.
  std::optional<std::string> TimeLeft();
  /// Stores the end of a new cooldown, measured from the reference time.
  void Save();

  /// NTP time, UTC; throws gloam::NetworkError when the exchange fails.
  static DateTime GetNetworkTime();
  /// The HTTP time page, local time; the minimum date-time on failure.
  static DateTime GetNistTime();
  /// The daytime service, local time; the minimum date-time on failure.
  static DateTime GetNistTime1();
  /// The NTP host names in order of preference (the [time] setting ntp_servers); only the first is
  /// asked.
  static const std::vector<std::string>& NtpServers();

protected:
  /// Where a cooldown keeps its end and how long it lasts.
  struct Storage {
    std::string_view key;  ///< the stored date-time's key (e.g. "timeRoulette")
    bool secure;           ///< through SecurePrefs rather than the plain store
    double hours;          ///< the cooldown's length, in hours
  };
  /// A cooldown kept under `storage.key`; the derived timer gives its key and length.
  explicit NtpCooldown(Storage storage) : storage_(storage) {}

private:
  void Store(const DateTime& end);

  Storage storage_;
  DateTime savedTime;
  DateTime serverTime;
};
