/*
 * Represents a date-time as one count of 100-nanosecond ticks since 0001-01-01 00:00, kept between
 * 0 and MaxTicks. Calendar fields are turned into that count and back by way of day numbers
 * relative to 1970. The constructors and Add throw std::out_of_range for a result outside the
 * range, while clock readings and zone conversions are clamped to it. Nothing here marks a value
 * as UTC or local, so a caller must know which it holds before converting.
 */
#include <gloamrest/roulettes/DateTime.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace {

constexpr std::int64_t kMaxMilliseconds = DateTime::MaxTicks / TimeSpan::TicksPerMillisecond + 1;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The term (153 * n + 2) / 5 is the number of days before the nth month after March: 0, 31, 61,
  // 92 and so on.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

constexpr Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove the leap days before dividing by 365. The last one matters on the era's
  // final day: for doe 146096 the dividend is 145999, giving year 399, where 146000 would give
  // 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), m, d};
}

// The day number of 0001-01-01, which is -719162. Subtracting it turns a 1970-based day into a
// tick-based one, and CivilOf adds it to go back.
constexpr std::int64_t kDaysTo0001 = DaysFromCivil(1, 1, 1);
static_assert(-kDaysTo0001 * TimeSpan::TicksPerDay == DateTime::UnixEpochTicks);

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Plain division truncates toward zero and would round an instant before 1970 up to a later
// second: FloorDiv(-1, 10) is -1, while -1 / 10 is 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay + kDaysTo0001); }

std::int64_t Clamp(std::int64_t ticks) { return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks; }

// Offset of the process's zone from UTC at the UTC instant `utcTicks`, in ticks.
std::int64_t ZoneOffsetAt(std::int64_t utcTicks) {
  ::tzset();  // follow changes of TZ made while running
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, TimeSpan::TicksPerSecond));
  std::tm local{};
  // When the zone lookup fails the offset is 0, so local time equals UTC.
  if (!::localtime_r(&seconds, &local)) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// Exactly `count` decimal digits at `at`, else nothing.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Written only after every digit has passed, so a failed read leaves out unchanged.
  out = value;
  return true;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks) : ticks_(ticks) {
  if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range(fmt::format("{} ticks is outside the date-time range", ticks));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // The month is tested before the day because DaysInMonth uses it as an array index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    throw std::out_of_range(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} is not a date-time", year, month, day,
                                        hour, minute, second, millisecond));
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDaysTo0001;
  ticks_ = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::MaxValue() { return DateTime(MaxTicks); }

DateTime DateTime::UtcNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
  return DateTime(Clamp(UnixEpochTicks + ticks.count()));
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return static_cast<int>(CivilOf(ticks_).month); }
int DateTime::Day() const { return static_cast<int>(CivilOf(ticks_).day); }
int DateTime::Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }

DateTime DateTime::AddMilliseconds(double milliseconds) const {
  const double rounded = std::round(milliseconds);  // halves away from zero
  // The negated form also rejects NaN, which fails both comparisons. The bounds keep the cast and
  // the multiplication below within 64 bits; Add then makes the exact range check.
  if (!(rounded > -static_cast<double>(kMaxMilliseconds) && rounded < static_cast<double>(kMaxMilliseconds)))
    throw std::out_of_range(fmt::format("adding {} ms leaves the date-time range", milliseconds));
  return Add(TimeSpan(static_cast<std::int64_t>(rounded) * TimeSpan::TicksPerMillisecond));
}

// Works in whole milliseconds: 0.0166 seconds moves the time by 17 ms, and 0.0004 seconds does not
// move it.
DateTime DateTime::AddSeconds(double seconds) const { return AddMilliseconds(seconds * 1000.0); }

DateTime DateTime::AddHours(double hours) const { return AddMilliseconds(hours * 3'600'000.0); }

DateTime DateTime::Add(TimeSpan span) const {
  std::int64_t ticks = 0;
  // The built-in catches a sum that would overflow 64 bits before the range is compared.
  if (__builtin_add_overflow(ticks_, span.Ticks(), &ticks) || ticks < 0 || ticks > MaxTicks)
    throw std::out_of_range("the sum leaves the date-time range");
  return DateTime(ticks);
}

DateTime DateTime::ToLocalTime() const { return DateTime(Clamp(ticks_ + ZoneOffsetAt(ticks_))); }

DateTime DateTime::ToUniversalTime() const {
  // The offset at the guessed instant, corrected once for a change of offset in between.
  std::int64_t utc = ticks_ - ZoneOffsetAt(ticks_);
  // Take a zone that goes from UTC-5 to UTC-4 at 07:00 UTC. For local 04:00 the first pass uses -5
  // and guesses 09:00 UTC; the offset there is -4, so this pass gives 08:00 UTC.
  utc = ticks_ - ZoneOffsetAt(utc);
  return DateTime(Clamp(utc));
}

// Ticks below a millisecond are cut off, so parsing this text can give a slightly earlier time
// than the original.
std::string DateTime::ToStorageText() const {
  const Civil c = CivilOf(ticks_);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", c.year, c.month, c.day, Hour(), Minute(), Second(),
                     Millisecond());
}

DateTime DateTime::Parse(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS[.fff]
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  // The length is tested first, so the separators can be indexed without further bounds checks.
  const bool shaped = (text.size() == 19 || text.size() == 23) && ReadDigits(text, 0, 4, year) && text[4] == '-' &&
                      ReadDigits(text, 5, 2, month) && text[7] == '-' && ReadDigits(text, 8, 2, day) &&
                      text[10] == ' ' && ReadDigits(text, 11, 2, hour) && text[13] == ':' &&
                      ReadDigits(text, 14, 2, minute) && text[16] == ':' && ReadDigits(text, 17, 2, second) &&
                      (text.size() == 19 || (text[19] == '.' && ReadDigits(text, 20, 3, millisecond)));
  if (!shaped)
    throw DateTimeFormatError(fmt::format("'{}' is not a date-time of the form YYYY-MM-DD HH:MM:SS[.fff]", text));
  try {
    return DateTime(year, month, day, hour, minute, second, millisecond);
  } catch (const std::out_of_range&) {
    // A well-shaped text such as 2023-02-29 00:00:00 is refused by the constructor; the error is
    // translated so that callers of Parse have one type to catch.
    throw DateTimeFormatError(fmt::format("'{}' is not a calendar date and time of day", text));
  }
}

std::string DateTime::ToClockText() const { return fmt::format("{:02}:{:02}", Hour(), Minute()); }
