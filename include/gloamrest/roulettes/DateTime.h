#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// A length of time in ticks of 100 ns; negative when the end precedes the start.
class TimeSpan {
public:
  /// Ticks per unit of time.
  static constexpr std::int64_t TicksPerMillisecond = 10'000;  ///< millisecond
  static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;  ///< second
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;  ///< minute
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;  ///< hour
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;  ///< day

  /// Zero.
  constexpr TimeSpan() = default;
  /// `ticks` of 100 ns.
  explicit constexpr TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

  /// The length in ticks of 100 ns.
  constexpr std::int64_t Ticks() const { return ticks_; }
  /// Whole days. Each component is truncated toward zero and carries the span's sign.
  constexpr std::int64_t Days() const { return ticks_ / TicksPerDay; }
  /// Whole hours, days included (with the span's sign).
  constexpr std::int64_t TotalHours() const { return ticks_ / TicksPerHour; }
  /// Hours past the whole days, 0..23 (with the span's sign).
  constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  /// Minutes past the whole hours, 0..59 (with the span's sign).
  constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  /// Seconds past the whole minutes, 0..59 (with the span's sign).
  constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  /// Milliseconds past the whole seconds, 0..999 (with the span's sign).
  constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

  /// Compares the lengths.
  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
  std::int64_t ticks_ = 0;
};

/// A stored or fetched text that is not a date-time.
class DateTimeFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// A calendar date and time of day: ticks of 100 ns since 0001-01-01 00:00:00, up to 9999-12-31
/// 23:59:59.9999999. It carries no zone: whether a value is UTC or local time is the caller's
/// knowledge, and comparisons use the ticks. Arithmetic that would leave the range throws
/// std::out_of_range.
class DateTime {
public:
  /// The ticks of 9999-12-31 23:59:59.9999999.
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
  /// The ticks of 1970-01-01 00:00:00.
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

  /// The minimum date-time, the value of a field that was never set.
  constexpr DateTime() = default;
  /// Throws std::out_of_range for ticks outside 0..MaxTicks.
  explicit DateTime(std::int64_t ticks);
  /// Throws std::out_of_range for a day or time that is not on the calendar.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

  /// 0001-01-01 00:00:00.
  static constexpr DateTime MinValue() { return DateTime(); }
  /// 9999-12-31 23:59:59.9999999.
  static DateTime MaxValue();
  /// The device's system clock, as UTC and as local time (the process's zone); not the engine's
  /// clock service.
  static DateTime UtcNow();
  /// The device's system clock as local time.
  static DateTime Now();

  /// Ticks of 100 ns since 0001-01-01.
  constexpr std::int64_t Ticks() const { return ticks_; }
  /// The calendar parts: year 1..9999, month 1..12, day 1..31, hour 0..23, minute and second 0..59,
  /// millisecond 0..999.
  int Year() const;  ///< 1..9999
  int Month() const;  ///< 1..12
  int Day() const;  ///< 1..31
  int Hour() const;  ///< 0..23
  int Minute() const;  ///< 0..59
  int Second() const;  ///< 0..59
  int Millisecond() const;  ///< 0..999

  /// The amount is first rounded to the nearest whole millisecond, halves away from zero; a result
  /// outside the range throws std::out_of_range.
  DateTime AddHours(double hours) const;  ///< hours
  DateTime AddSeconds(double seconds) const;  ///< seconds
  DateTime AddMilliseconds(double milliseconds) const;  ///< milliseconds
  /// Throws std::out_of_range when the sum leaves the range.
  DateTime Add(TimeSpan span) const;

  /// The span from b to a.
  friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
  /// Compares the ticks (the zone is not looked at).
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

  /// Reads this value as UTC and gives the same instant on the process's zone clock, and back.
  /// Results past either end of the range are clamped to it.
  DateTime ToLocalTime() const;
  /// The inverse of ToLocalTime: reads this value as local time and gives the same instant in UTC,
  /// clamped likewise.
  DateTime ToUniversalTime() const;

  /// "YYYY-MM-DD HH:MM:SS.fff", the stored form.
  std::string ToStorageText() const;
  /// Reads "YYYY-MM-DD HH:MM:SS" with an optional ".fff"; anything else, or a date not on the
  /// calendar, throws DateTimeFormatError.
  static DateTime Parse(std::string_view text);
  /// "HH:mm" on a 24-hour clock.
  std::string ToClockText() const;

private:
  std::int64_t ticks_ = 0;
};
