#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A length of time in ticks of 100 ns; negative when the end precedes the start.
class TimeSpan {
public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  explicit constexpr TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

  constexpr std::int64_t Ticks() const { return ticks_; }
  // Each component is truncated toward zero and carries the span's sign.
  constexpr std::int64_t Days() const { return ticks_ / TicksPerDay; }
  constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
  std::int64_t ticks_ = 0;
};

// A stored or fetched text that is not a date-time.
class DateTimeFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A calendar date and time of day: ticks of 100 ns since 0001-01-01 00:00:00,
// up to 9999-12-31 23:59:59.9999999. It carries no zone: whether a value is
// UTC or local time is the caller's knowledge, and comparisons use the ticks.
// Arithmetic that would leave the range throws std::out_of_range.
class DateTime {
public:
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

  // The minimum date-time, the value of a field that was never set.
  constexpr DateTime() = default;
  explicit DateTime(std::int64_t ticks);
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

  static constexpr DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue();
  // The device clock, as UTC and as local time.
  static DateTime UtcNow();
  static DateTime Now();

  constexpr std::int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;

  // The amount is first rounded to the nearest whole millisecond, halves away from zero.
  DateTime AddHours(double hours) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime Add(TimeSpan span) const;

  friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

  // Reads this value as UTC and gives the same instant on the process's zone
  // clock, and back. Results past either end of the range are clamped to it.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  // "YYYY-MM-DD HH:MM:SS.fff", the stored form.
  std::string ToStorageText() const;
  // Reads "YYYY-MM-DD HH:MM:SS" with an optional ".fff"; anything else throws
  // DateTimeFormatError.
  static DateTime Parse(std::string_view text);
  // "HH:mm" on a 24-hour clock.
  std::string ToClockText() const;

private:
  std::int64_t ticks_ = 0;
};
