/*
 * Checks tick arithmetic, calendar limits, text forms and zone conversion of DateTime and TimeSpan
 * against fixed expected values. A DateTime is a count of ticks from the start of year one, and
 * the difference of two is a TimeSpan, which may be negative. Construction and arithmetic outside
 * the range throw, whereas zone conversions clamp to the nearest end. Conversions depend on the
 * zone of the process, so tests that use them create a ZoneGuard first and keep it alive until
 * their last check.
 */
#include <gloamrest/roulettes/DateTime.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "roulettes/ZoneGuard.h"

namespace {

using gloam::testing::ZoneGuard;

// Ticks in one millisecond, which is 10,000: expected values are written as multiples of it.
constexpr std::int64_t kMs = TimeSpan::TicksPerMillisecond;

TEST(DateTime, StartsAtTheMinimumAndCountsTicksFromYearOne) {
  EXPECT_EQ(DateTime().Ticks(), 0);
  EXPECT_EQ(DateTime(), DateTime::MinValue());
  EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
  // 693,595 days lie between the first day of year one and 1900, at 864,000,000,000 ticks a day.
  EXPECT_EQ(DateTime(1900, 1, 1).Ticks(), 599'266'080'000'000'000);
  // The last millisecond of 9999 starts 9,999 ticks before the maximum, because the maximum is the
  // final tick inside that millisecond.
  EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks(), DateTime::MaxTicks - 9999);
  EXPECT_EQ(DateTime::MaxValue().Ticks(), DateTime::MaxTicks);
}

TEST(DateTime, ComponentsReadBackWhatWasBuilt) {
  const DateTime t(2024, 2, 29, 13, 4, 5, 678);
  EXPECT_EQ(t.Year(), 2024);
  EXPECT_EQ(t.Month(), 2);
  EXPECT_EQ(t.Day(), 29);
  EXPECT_EQ(t.Hour(), 13);
  EXPECT_EQ(t.Minute(), 4);
  EXPECT_EQ(t.Second(), 5);
  EXPECT_EQ(t.Millisecond(), 678);
  EXPECT_EQ(DateTime(DateTime::MaxTicks).Year(), 9999);
}

// A single argument is a tick count, and the first two checks sit one tick outside each end. 1900
// is no leap year because it divides by 100 but not by 400, while 2000 divides by both.
TEST(DateTime, ValuesOutsideTheCalendarOrRangeAreRefused) {
  EXPECT_THROW(DateTime(-1), std::out_of_range);
  EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2024, 13, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2024, 1, 1, 24), std::out_of_range);
  EXPECT_NO_THROW(DateTime(2000, 2, 29));
  EXPECT_THROW(DateTime(1900, 2, 29), std::out_of_range);
}

struct AddCase {
  const char* what;
  double milliseconds;
  std::int64_t ticks;  // added
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }

class DateTimeAdd : public ::testing::TestWithParam<AddCase> {};

// The expected value is a difference in ticks, so the base date does not matter as long as the sum
// stays in range.
TEST_P(DateTimeAdd, RoundsToTheNearestMillisecondHalvesAwayFromZero) {
  const AddCase& c = GetParam();
  const DateTime base(2024, 1, 1, 12);
  EXPECT_EQ(base.AddMilliseconds(c.milliseconds).Ticks() - base.Ticks(), c.ticks);
}

// 2.5 going to 3 rules out rounding halves to even, which would give 2, and -0.5 going to -1 rules
// out rounding halves upward, which would give 0.
INSTANTIATE_TEST_SUITE_P(, DateTimeAdd,
                         ::testing::Values(AddCase{"whole", 5, 5 * kMs}, AddCase{"half up", 0.5, 1 * kMs},
                                           AddCase{"half down", -0.5, -1 * kMs}, AddCase{"below half", 1.4, 1 * kMs},
                                           AddCase{"two and a half", 2.5, 3 * kMs},
                                           AddCase{"sub-millisecond", 0.3, 0}));

TEST(DateTime, AddSecondsHoursAndSpans) {
  const DateTime base(2024, 1, 1, 23);
  // A sixtieth of a second is 16.67 ms, which rounds to 17 instead of being cut to 16.
  EXPECT_EQ(base.AddSeconds(1.0f / 60).Ticks() - base.Ticks(), 17 * kMs);  // a frame time, as game time gives it
  EXPECT_EQ(base.AddSeconds(-0.25), DateTime(2024, 1, 1, 22, 59, 59, 750));
  EXPECT_EQ(base.AddHours(2), DateTime(2024, 1, 2, 1));
  EXPECT_EQ(base.AddHours(-24), DateTime(2023, 12, 31, 23));
  EXPECT_EQ(base.Add(TimeSpan(TimeSpan::TicksPerDay)), DateTime(2024, 1, 2, 23));
}

// NaN compares false with every bound, so a check that looks for values below or above the limits
// would let it through. 1e300 hours has no 64-bit tick count, and adding INT64_MAX to the maximum
// overflows, so a range check made after the conversion or the sum would come too late.
TEST(DateTime, ArithmeticLeavingTheRangeThrows) {
  EXPECT_THROW(DateTime().AddMilliseconds(-1), std::out_of_range);
  EXPECT_THROW(DateTime::MaxValue().AddHours(1), std::out_of_range);
  EXPECT_THROW(DateTime().AddHours(1e300), std::out_of_range);
  EXPECT_THROW(DateTime().AddMilliseconds(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
  EXPECT_THROW(DateTime::MaxValue().Add(TimeSpan(INT64_MAX)), std::out_of_range);
}

// The int fields are what remains after the larger units are taken out, while totalHours covers
// the whole span: 90,125 s is 1 day, 1 h, 2 min and 5 s, with 25 total hours.
struct SpanCase {
  const char* what;
  std::int64_t ticks;
  std::int64_t days;
  int hours, minutes, seconds, milliseconds;
  std::int64_t totalHours;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.what; }

class TimeSpanComponents : public ::testing::TestWithParam<SpanCase> {};

// A negative span carries its sign in each nonzero component. -1.5 s reads as -1 s and -500 ms;
// rounding down would give -2 s and +500 ms.
TEST_P(TimeSpanComponents, AreTruncatedTowardZero) {
  const SpanCase& c = GetParam();
  const TimeSpan s(c.ticks);
  EXPECT_EQ(s.Days(), c.days);
  EXPECT_EQ(s.Hours(), c.hours);
  EXPECT_EQ(s.Minutes(), c.minutes);
  EXPECT_EQ(s.Seconds(), c.seconds);
  EXPECT_EQ(s.Milliseconds(), c.milliseconds);
  EXPECT_EQ(s.TotalHours(), c.totalHours);
}

constexpr std::int64_t kSec = TimeSpan::TicksPerSecond;

// The products in plain int stay small enough before kSec widens them to 64 bits: 3287 * 86400 is
// 283,996,800.
INSTANTIATE_TEST_SUITE_P(
    , TimeSpanComponents,
    ::testing::Values(SpanCase{"3725 s", 3725 * kSec, 0, 1, 2, 5, 0, 1}, SpanCase{"59 s", 59 * kSec, 0, 0, 0, 59, 0, 0},
                      SpanCase{"a day and 3725 s", (86400 + 3725) * kSec, 1, 1, 2, 5, 0, 25},
                      SpanCase{"nine years", 3287 * 86400 * kSec, 3287, 0, 0, 0, 0, 3287 * 24},
                      SpanCase{"just under a second", 999 * kMs + 9999, 0, 0, 0, 0, 999, 0},
                      SpanCase{"small negative", -200 * kMs, 0, 0, 0, 0, -200, 0},
                      SpanCase{"negative 1.5 s", -1500 * kMs, 0, 0, 0, -1, -500, 0},
                      SpanCase{"negative hours", -(2 * 3600 + 1) * kSec, 0, -2, 0, -1, 0, -2},
                      SpanCase{"negative day", -(86400 + 3600) * kSec, -1, -1, 0, 0, 0, -25}));

TEST(DateTime, DifferenceIsASpan) {
  const DateTime a(2024, 1, 1, 1, 2, 5);
  const DateTime b(2024, 1, 1);
  EXPECT_EQ((a - b).Ticks(), 3725 * kSec);
  EXPECT_EQ((b - a).Ticks(), -3725 * kSec);
  EXPECT_LT(b, a);
  EXPECT_FALSE(a < a);
}

// The text holds three decimals, so the values here are whole milliseconds; MaxValue, with 9,999
// further ticks, would not come back equal.
TEST(DateTime, StorageTextReadsBackTheSameInstant) {
  for (const DateTime t : {DateTime(), DateTime(2024, 1, 1, 0, 0, 0, 500), DateTime(9999, 12, 31, 23, 59, 59, 999),
                           DateTime(1999, 7, 4, 8, 9, 10)}) {
    EXPECT_EQ(DateTime::Parse(t.ToStorageText()), t) << t.ToStorageText();
  }
  EXPECT_EQ(DateTime(2024, 3, 5, 7, 8, 9, 10).ToStorageText(), "2024-03-05 07:08:09.010");
  // The fraction may be left out when reading, although writing includes it.
  EXPECT_EQ(DateTime::Parse("2024-03-05 07:08:09"), DateTime(2024, 3, 5, 7, 8, 9));
}

class DateTimeBadText : public ::testing::TestWithParam<const char*> {};

TEST_P(DateTimeBadText, IsAFormatError) { EXPECT_THROW(DateTime::Parse(GetParam()), DateTimeFormatError); }

// A fraction, once its dot is present, needs exactly three digits. Impossible dates and times also
// surface as a format error here, where the component constructor throws out_of_range. "+024" and
// "1a" catch number reading that accepts a sign or stops at the first bad character.
INSTANTIATE_TEST_SUITE_P(, DateTimeBadText,
                         ::testing::Values("", "garbage", "2024-01-01", "2024-01-01T10:00:00", "2024/01/01 10:00:00",
                                           "2024-1-01 10:00:00", "2024-01-01 10:00:00.5", "2024-01-01 10:00:00.",
                                           "2024-01-01 10:00:00.1234", " 2024-01-01 10:00:00",
                                           "2024-01-01 10:00:00 ", "2024-13-01 10:00:00", "2023-02-29 10:00:00",
                                           "2024-01-01 24:00:00", "2024-01-01 10:60:00", "2024-01-01 10:00:60",
                                           "0000-01-01 00:00:00", "+024-01-01 10:00:00", "2024-01-01 1a:00:00"));

// Seconds are dropped, not rounded: 14:30:59 stays 14:30.
TEST(DateTime, ClockTextIsTwoDigitHoursAndMinutes) {
  EXPECT_EQ(DateTime(2024, 1, 1, 14, 30, 59).ToClockText(), "14:30");
  EXPECT_EQ(DateTime(2024, 1, 1, 9, 5).ToClockText(), "09:05");
  EXPECT_EQ(DateTime().ToClockText(), "00:00");
}

struct ZoneCase {
  const char* zone;
  DateTime utc;
  DateTime local;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone << " " << c.utc.ToStorageText(); }

class DateTimeZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DateTimeZones, ConvertBetweenUtcAndTheProcessZone) {
  const ZoneCase& c = GetParam();
  ZoneGuard zone(c.zone);
  EXPECT_EQ(c.utc.ToLocalTime(), c.local);
  EXPECT_EQ(c.local.ToUniversalTime(), c.utc);
}

// The two Eastern rows differ by an hour for the same UTC time of day, as daylight saving applies
// in July. The last row lies 1 ms before 1970, where cutting the negative seconds toward zero
// would land in the wrong second.
INSTANTIATE_TEST_SUITE_P(
    , DateTimeZones,
    ::testing::Values(
        ZoneCase{gloam::testing::kUtcPlus3, DateTime(2023, 11, 14, 22, 13, 20, 250), DateTime(2023, 11, 15, 1, 13, 20, 250)},
        ZoneCase{gloam::testing::kUsEastern, DateTime(2024, 1, 15, 12), DateTime(2024, 1, 15, 7)},
        ZoneCase{gloam::testing::kUsEastern, DateTime(2024, 7, 15, 12), DateTime(2024, 7, 15, 8)},
        ZoneCase{"UTC0", DateTime(1969, 12, 31, 23, 59, 59, 999), DateTime(1969, 12, 31, 23, 59, 59, 999)}));

// Three hours east, the maximum would pass the upper end in local time and the minimum would fall
// below the lower end in UTC. The block ends the first guard before the second is created.
TEST(DateTime, ConversionsClampAtTheEndsOfTheRange) {
  {
    ZoneGuard zone(gloam::testing::kUtcPlus3);
    EXPECT_EQ(DateTime::MaxValue().ToLocalTime(), DateTime::MaxValue());
    EXPECT_EQ(DateTime().ToUniversalTime(), DateTime());
  }
  // A POSIX zone string counts hours west as positive, so this zone is five hours behind UTC and
  // pushes the minimum below the range.
  ZoneGuard zone("ABC+5");
  EXPECT_EQ(DateTime().ToLocalTime(), DateTime());
}

// The two clocks are read one after the other, so the three-hour difference is checked with five
// seconds of slack.
TEST(DateTime, NowIsTheDeviceClockInBothZones) {
  ZoneGuard zone(gloam::testing::kUtcPlus3);
  const DateTime utc = DateTime::UtcNow();
  const DateTime local = DateTime::Now();
  EXPECT_GT(utc.Year(), 2020);
  EXPECT_NEAR(static_cast<double>((local - utc).Ticks()), 3.0 * TimeSpan::TicksPerHour,
              5.0 * TimeSpan::TicksPerSecond);
}

}  // namespace
