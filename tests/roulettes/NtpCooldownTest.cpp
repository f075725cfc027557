// The two NTP-gated timers: `TimeRoulette` (slot strip, 2 h, plain store) and
// `roulette::TimeRoulette` (wheel, 1 h, SecurePrefs), against an NTP peer on
// 127.0.0.1.
#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/roulettes/RouletteTimeRoulette.h>
#include <gloamrest/roulettes/StoredDateTime.h>
#include <gloamrest/roulettes/TimeRoulette.h>
#include "platform/MockNetworkTransport.h"
#include "platform/services/LocalPeers.h"

namespace {

using gloam::testing::NtpReply;
using gloam::testing::UdpPeer;
using ::testing::_;

// NTP counts whole seconds from 1900-01-01. 2024-01-01 is 45,290 days later, and 45,290 * 86,400 =
// 3,913,056,000. This value and `kNtpTime` name the same instant, so change both together or every
// expected end will be off.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;
const DateTime kNtpTime(2024, 1, 1);  // what the peer answers

// Holds what differs between the two timers, so that one test body can run for both. The primary
// template is only declared: a timer added to `Timers` without a specialization here does not
// compile.
template <class T>
struct Traits;

template <>
struct Traits<TimeRoulette> {
  static constexpr double hours = 2;
  // The text after one 1/60 s frame: 7200 - 1/60 = 7199.98 s, and the fraction is cut off rather
  // than rounded, which gives 1:59:59.
  static constexpr const char* firstCountdown = "1:59:59";
  static constexpr std::string_view key = keys::TimeRoulette;
  static bool Has() { return gloam::Prefs::HasKey(keys::TimeRoulette); }
  static std::string Get() { return gloam::Prefs::GetString(keys::TimeRoulette); }
  static void Put(const std::string& text) { gloam::Prefs::SetString(keys::TimeRoulette, text); }
};

template <>
struct Traits<roulette::TimeRoulette> {
  static constexpr double hours = 1;
  static constexpr const char* firstCountdown = "0:59:59";
  static constexpr std::string_view key = keys::RouletteSavedTime;
  static bool Has() { return SecurePrefs::HasKey(keys::RouletteSavedTime); }
  static std::string Get() { return SecurePrefs::GetString(keys::RouletteSavedTime); }
  // Goes through SecurePrefs, so the entry is one that the wheel timer can read back. Writing the
  // same text with `gloam::Prefs::SetString` under this key would not reach it.
  static void Put(const std::string& text) { SecurePrefs::SetString(keys::RouletteSavedTime, text); }
};

gloam::Settings NtpAt(int port) {
  gloam::Settings s;
  s.time.ntpServers = {"127.0.0.1"};
  s.time.ntpPort = port;
  return s;
}

// Runs a real engine against a local peer that gives the same time on each request, so NTP time
// stands still and only `Frame` moves the countdown. The usual path is to put an end in the store,
// call `IsCanContinue` to load that end and fetch the time, then read the countdown frame by
// frame.
template <class T>
class NtpCooldownTest : public ::testing::Test {
protected:
  using Stored = Traits<T>;

  NtpCooldownTest() {
    gloam::EngineOptions options;
    // The port is known only once the peer exists, so the settings are built here and the engine
    // is created afterwards.
    options.settings = NtpAt(peer.port());
    engine.emplace(std::move(options));
    timer = engine->CreateObject("Timer").template AddComponent<T>();
  }

  // One frame of `dt` seconds, then the countdown text of that frame.
  std::optional<std::string> Frame(float dt) {
    // `TimeLeft` takes the current frame's time off the countdown each time it is called, so it
    // has to be called exactly once per step. A second call in the same frame would count `dt`
    // twice, and a step without a call would not be counted.
    engine->Step(dt);
    return timer->TimeLeft();
  }

  // Declared before `engine` on purpose: the constructor needs its port, and since members are
  // destroyed in reverse order the peer outlives the engine that talks to it.
  UdpPeer peer{[](const std::string&) { return NtpReply(kSeconds2024, 0); }};
  std::optional<gloam::Engine> engine;
  // Owned by the engine's object. It dangles once the engine is reset and must then be fetched
  // again.
  T* timer = nullptr;
};

using Timers = ::testing::Types<TimeRoulette, roulette::TimeRoulette>;
TYPED_TEST_SUITE(NtpCooldownTest, Timers);

TYPED_TEST(NtpCooldownTest, WithNoStoredEndAnySpinMayStartOnceATimeArrives) {
  EXPECT_TRUE(this->timer->IsCanContinue());
  EXPECT_EQ(this->peer.requests().size(), 1u);
  EXPECT_FALSE(TestFixture::Stored::Has());  // a check never writes
}

// Equality is the edge that matters: an end exactly at NTP time still refuses, while one
// millisecond earlier allows. The minimum date-time, `DateTime()`, is earlier than any answer of
// the peer and so acts as no cooldown.
TYPED_TEST(NtpCooldownTest, TheStoredEndMustBeStrictlyEarlierThanNtpTime) {
  const std::pair<DateTime, bool> cases[] = {
      {kNtpTime.AddMilliseconds(-1), true},
      {kNtpTime, false},
      {kNtpTime.AddSeconds(1), false},
      {DateTime(), true},
  };
  for (const auto& [end, expected] : cases) {
    TestFixture::Stored::Put(end.ToStorageText());
    EXPECT_EQ(this->timer->IsCanContinue(), expected) << end.ToStorageText();
  }
}

// `Save` adds the cooldown to the reference time kept by the last check: 2024-01-01 00:00 gives
// 02:00 for the slot and 01:00 for the wheel. The last check then refuses, because the peer still
// answers 00:00.
TYPED_TEST(NtpCooldownTest, SaveStoresTheEndMeasuredFromTheLastCheck) {
  ASSERT_TRUE(this->timer->IsCanContinue());
  this->timer->Save();
  ASSERT_TRUE(TestFixture::Stored::Has());
  EXPECT_EQ(DateTime::Parse(TestFixture::Stored::Get()), kNtpTime.AddHours(TestFixture::Stored::hours));
  EXPECT_EQ(this->peer.requests().size(), 1u);  // no new fetch
  EXPECT_FALSE(this->timer->IsCanContinue());
}

// Until a check succeeds the reference is the minimum date-time, so the slot stores 0001-01-01
// 02:00. Any real NTP time is later than that, so a save made too early does not lock the player
// out.
TYPED_TEST(NtpCooldownTest, SaveBeforeAnyCheckStoresAnEndThatIsAlreadyOver) {
  this->timer->Save();
  EXPECT_EQ(DateTime::Parse(TestFixture::Stored::Get()), DateTime().AddHours(TestFixture::Stored::hours));
  EXPECT_TRUE(this->timer->IsCanContinue());
}

TYPED_TEST(NtpCooldownTest, CountdownStartsJustUnderTheCooldownAndEndsWithIt) {
  ASSERT_TRUE(this->timer->IsCanContinue());
  this->timer->Save();
  EXPECT_EQ(this->Frame(1.0f / 60), TestFixture::Stored::firstCountdown);

  // Starts at the frame already taken above. For the slot, 120 more frames of 60 s bring the total
  // to 7200.02 s. That frame still yields a text, so it is counted, and the next one yields none
  // and ends the loop.
  double gameSeconds = 1.0 / 60;
  while (this->Frame(60.0f)) gameSeconds += 60;
  // The text falls to nothing once the whole cooldown of game time has been added.
  EXPECT_GE(gameSeconds, TestFixture::Stored::hours * 3600);
  // The margin is one 60 s frame plus a second, since the loop can overshoot the cooldown by at
  // most about one frame.
  EXPECT_LT(gameSeconds, TestFixture::Stored::hours * 3600 + 61);
}

struct Left {
  const char* what;
  // Keep this under 3600. The wheel's cooldown is one hour, and an end further ahead than that
  // would be pulled back to the hour and change the expected text.
  double secondsLeft;  // before the frame
  float dt;
  const char* text;
};

TYPED_TEST(NtpCooldownTest, TimeLeftShowsHoursMinutesAndSecondsWithoutLeadingZeros) {
  // Quarters and halves are exact in binary, so each difference is a whole second: 3549.5 - 0.5 =
  // 3549 = 59 * 60 + 9, shown as 0:59:9. With a value such as 0.1, rounding could drop the result
  // just below the second and show one less.
  const Left cases[] = {
      {"59 s", 59.25, 0.25f, "0:0:59"},
      {"59 min 9 s", 3549.5, 0.5f, "0:59:9"},
      {"a frame of no game time", 725, 0.0f, "0:12:5"},
  };
  for (const Left& c : cases) {
    TestFixture::Stored::Put(kNtpTime.AddSeconds(c.secondsLeft).ToStorageText());
    // The check is needed to load the new end. `Put` alone changes the store, not the countdown
    // the timer already holds.
    ASSERT_FALSE(this->timer->IsCanContinue());
    EXPECT_EQ(this->Frame(c.dt), c.text) << c.what;
  }
}

// No honest save can lie further ahead than now plus one cooldown, so the check treats a later end
// as that bound and writes the bound back. For the slot, 2033-01-01 becomes 2024-01-01 02:00. Ends
// at or under the bound are left as they are, however short.
TYPED_TEST(NtpCooldownTest, AnEndNineYearsAheadIsTakenAsOneCooldownFromNowAndMended) {
  const DateTime now = kNtpTime;
  const DateTime bound = now.AddHours(TestFixture::Stored::hours);
  const std::pair<DateTime, DateTime> cases[] = {
      {DateTime(2033, 1, 1), bound},                          // nine years ahead
      {bound.AddMilliseconds(1), bound},                      // just past the bound
      {bound, bound},                                         // at the bound: as stored
      {now.AddSeconds(5), now.AddSeconds(5)},                 // within: as stored
  };
  for (const auto& [stored, taken] : cases) {
    SCOPED_TRACE(stored.ToStorageText());
    TestFixture::Stored::Put(stored.ToStorageText());
    EXPECT_FALSE(this->timer->IsCanContinue());
    EXPECT_EQ(DateTime::Parse(TestFixture::Stored::Get()), taken) << "the stored end is mended by the check";
  }

  // The loop above ended with an end only 5 s ahead in the store, so the far one is put back
  // before the countdown is followed.
  TestFixture::Stored::Put(DateTime(2033, 1, 1).ToStorageText());
  ASSERT_FALSE(this->timer->IsCanContinue());
  EXPECT_EQ(this->Frame(1.0f / 60), TestFixture::Stored::firstCountdown);
  double gameSeconds = 1.0 / 60;
  while (this->Frame(60.0f)) gameSeconds += 60;
  EXPECT_LT(gameSeconds, TestFixture::Stored::hours * 3600 + 61) << "one cooldown, not nine years";
}

// Follows a wrong clock through a whole cycle: the spin is saved against 2036, the next check with
// the true time cuts the end down to one cooldown from 2024, and the spin returns after that.
// 4,294,967,295 is the largest value of the 32-bit NTP seconds field.
TYPED_TEST(NtpCooldownTest, OneAnswerAtTheEndOfNtpEra0LocksTheSpinForOneCooldownOnly) {
  // A server once answers 2036-02-07 06:28:15; the spin taken then ends in 2036 on the store.
  std::atomic<std::uint32_t> seconds{4'294'967'295u};
  gloam::testing::UdpPeer lying([&](const std::string&) { return NtpReply(seconds, 0); });
  gloam::Settings settings = NtpAt(lying.port());
  this->engine.reset();
  gloam::EngineOptions options;
  options.settings = settings;
  this->engine.emplace(std::move(options));
  // The old pointer went with the old engine, so the timer is created anew in the engine that asks
  // the second peer.
  this->timer = this->engine->CreateObject("Timer").template AddComponent<TypeParam>();
  ASSERT_TRUE(this->timer->IsCanContinue());
  this->timer->Save();
  ASSERT_EQ(DateTime::Parse(TestFixture::Stored::Get()),
            DateTime(2036, 2, 7, 6, 28, 15).AddHours(TestFixture::Stored::hours));

  seconds = kSeconds2024;  // the true time again
  // The stored 2036 end is later than 2024 plus one cooldown, so this check both refuses and
  // replaces it.
  EXPECT_FALSE(this->timer->IsCanContinue());
  EXPECT_EQ(this->Frame(1.0f / 60), TestFixture::Stored::firstCountdown) << "not 12 years of hours";
  EXPECT_EQ(DateTime::Parse(TestFixture::Stored::Get()), kNtpTime.AddHours(TestFixture::Stored::hours));
  // The extra second is needed because the end must be strictly earlier than NTP time. At exactly
  // one cooldown the check would still refuse.
  seconds = kSeconds2024 + static_cast<std::uint32_t>(TestFixture::Stored::hours * 3600) + 1;
  EXPECT_TRUE(this->timer->IsCanContinue()) << "the spin is back one cooldown later";
}

// `TimeLeft` asks whether anything was left before it takes off the frame. At 0.2 s left there is
// something, so the frame that goes to -0.2 s still shows zero, and only the following one returns
// no value.
TYPED_TEST(NtpCooldownTest, TheFrameThatRunsOutShowsZeroAndTheNextShowsNothing) {
  TestFixture::Stored::Put(kNtpTime.AddSeconds(1).ToStorageText());
  ASSERT_FALSE(this->timer->IsCanContinue());
  EXPECT_EQ(this->Frame(0.4f), "0:0:0");  // 0.6 s left
  EXPECT_EQ(this->Frame(0.4f), "0:0:0");  // 0.2 s left
  EXPECT_EQ(this->Frame(0.4f), "0:0:0");  // runs out: 0.2 s past, truncated toward zero
  EXPECT_EQ(this->Frame(0.4f), std::nullopt);
  EXPECT_EQ(this->Frame(0.4f), std::nullopt);
}

// The stored text is parsed before the network is used. A bad entry therefore raises an error that
// names its key and costs no request, and it stays in the store unchanged instead of being
// replaced.
TYPED_TEST(NtpCooldownTest, AStoredEndThatDoesNotParseStopsTheCheckBeforeAnyFetch) {
  TestFixture::Stored::Put("next Tuesday");
  try {
    this->timer->IsCanContinue();
    ADD_FAILURE() << "the check went on";
  } catch (const StoredDateTimeError& e) {
    EXPECT_EQ(e.key(), TestFixture::Stored::key);
    EXPECT_THAT(e.what(), ::testing::HasSubstr("\"" + std::string(TestFixture::Stored::key) + "\" is not a date-time"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("next Tuesday"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("delete that entry to clear the cooldown"));
  }
  EXPECT_TRUE(this->peer.requests().empty());
  EXPECT_EQ(TestFixture::Stored::Get(), "next Tuesday");  // nothing is saved
}

// Both stores are checked for the other timer's key, because a shared entry would let one spin
// lock the other.
TYPED_TEST(NtpCooldownTest, UsesOnlyItsOwnStore) {
  ASSERT_TRUE(this->timer->IsCanContinue());
  this->timer->Save();
  if constexpr (std::is_same_v<TypeParam, TimeRoulette>) {
    EXPECT_FALSE(SecurePrefs::HasKey(keys::RouletteSavedTime));
  } else {
    EXPECT_FALSE(gloam::Prefs::HasKey(keys::TimeRoulette));
    EXPECT_FALSE(gloam::Prefs::HasKey(keys::RouletteSavedTime));  // only its hashed name
  }
}

// Unlike a readable text that is not a date, an entry that SecurePrefs cannot read is treated as
// if nothing were stored, so the check goes on and allows the spin.
TEST(NtpCooldownSecure, AnUnreadableEntryCountsAsNoEnd) {
  UdpPeer peer([](const std::string&) { return NtpReply(kSeconds2024, 0); });
  gloam::EngineOptions options;
  options.settings = NtpAt(peer.port());
  gloam::Engine engine{std::move(options)};
  auto* timer = engine.CreateObject("Timer").AddComponent<roulette::TimeRoulette>();
  // Planted through Prefs under the hashed name, which is where SecurePrefs keeps its entries, so
  // that it bypasses the encoding done by `SecurePrefs::SetString`.
  gloam::Prefs::SetString(SecurePrefs::HashedName(keys::RouletteSavedTime), "bm90IERFUw==");  // not ours
  EXPECT_TRUE(timer->IsCanContinue());
  // Overwrites the same entry in readable form. The refusal that follows shows that the key is
  // looked up where expected and that a text without milliseconds parses too.
  SecurePrefs::SetString(keys::RouletteSavedTime, "2099-01-01 00:00:00");
  EXPECT_FALSE(timer->IsCanContinue());
}

// A cooldown longer than a day, as the shared timer's shape allows.
class TwoDayCooldown : public NtpCooldown {
public:
  // The arguments are the key, a flag that here selects the plain store the test writes to through
  // `gloam::Prefs`, and the cooldown in hours. At 48 hours, the longest case below, just under 48,
  // is not cut back.
  TwoDayCooldown() : NtpCooldown(Storage{"twoDayCooldown", false, 48.0}) {}
};

TEST(NtpCooldownLong, TimeLeftCountsTotalHoursPastADay) {
  UdpPeer peer([](const std::string&) { return NtpReply(kSeconds2024, 0); });
  gloam::EngineOptions options;
  options.settings = NtpAt(peer.port());
  gloam::Engine engine{std::move(options)};
  auto* timer = engine.CreateObject("Timer").AddComponent<TwoDayCooldown>();
  // The extra 0.25 s is used up by the single step. 86400 + 3725 = 90125 s is 25 * 3600 + 125, so
  // the text is 25:2:5.
  const std::pair<double, const char*> cases[] = {
      {86400 + 3725.25, "25:2:5"},  // not 1:2:5: the hours count the whole day too
      {47 * 3600 + 59 * 60 + 59.25, "47:59:59"},
      {24 * 3600 + 0.25, "24:0:0"},
      {3725.25, "1:2:5"},
      {3909.25, "1:5:9"},
  };
  for (const auto& [secondsLeft, text] : cases) {
    gloam::Prefs::SetString("twoDayCooldown", kNtpTime.AddSeconds(secondsLeft).ToStorageText());
    ASSERT_FALSE(timer->IsCanContinue());
    engine.Step(0.25f);
    EXPECT_EQ(timer->TimeLeft(), text) << secondsLeft;
  }
}

// --- a failing NTP exchange, through a scripted transport --------------------

template <class T>
class NtpCooldownFailure : public ::testing::Test {
protected:
  NtpCooldownFailure() {
    gloam::EngineOptions options;
    options.settings = NtpAt(123);
    options.network = network;
    engine.emplace(std::move(options));
    timer = engine->CreateObject("Timer").template AddComponent<T>();
  }

  void Answer(std::uint32_t seconds) {
    // The exact arguments check that server and port come from the settings and that the timeout
    // is 3 s.
    EXPECT_CALL(*network, UdpExchange("127.0.0.1", 123, _, std::chrono::milliseconds(3000)))
        .WillOnce([seconds](const std::string&, int, std::span<std::uint8_t> buffer, std::chrono::milliseconds) {
          // The reply fills the caller's whole buffer, so `NtpReply` must give at least that many
          // bytes.
          const std::string reply = NtpReply(seconds, 0);
          std::memcpy(buffer.data(), reply.data(), buffer.size());
          return buffer.size();
        })
        .RetiresOnSaturation();
  }
  void Fail() {
    EXPECT_CALL(*network, UdpExchange(_, _, _, _))
        .WillOnce(::testing::Throw(gloam::NetworkError("no reply within 3000 ms")))
        .RetiresOnSaturation();
  }

  // The engine gets a share of this pointer, while the fixture keeps its own to add expectations
  // after the engine has started. It must be declared before `engine`, as the constructor body
  // passes it on.
  std::shared_ptr<::testing::StrictMock<gloam::testing::MockNetworkTransport>> network =
      std::make_shared<::testing::StrictMock<gloam::testing::MockNetworkTransport>>();
  std::optional<gloam::Engine> engine;
  T* timer = nullptr;
};

TYPED_TEST_SUITE(NtpCooldownFailure, Timers);

// The check loads the end before it fetches, so a failed fetch leaves a new end beside a reference
// that is still the minimum. `TimeLeft` applies the one-cooldown bound here too, giving 2:0:0 or
// 1:0:0 after a step of no time.
TYPED_TEST(NtpCooldownFailure, NeverAnsweredCountsDownOneCooldownAgainstTheMinimum) {
  Traits<TypeParam>::Put("2024-01-01 01:00:00");
  this->Fail();
  EXPECT_THROW(this->timer->IsCanContinue(), gloam::NetworkError);
  this->engine->Step(0);
  // The end was loaded; the reference is still the minimum date-time, so the end is taken as one
  // cooldown past it, not as two thousand years of hours.
  EXPECT_EQ(this->timer->TimeLeft(), fmt::format("{}:0:0", Traits<TypeParam>::hours));
  EXPECT_EQ(Traits<TypeParam>::Get(), "2024-01-01 01:00:00") << "a failed fetch gives no time to mend it with";
}

// The countdown after the failure joins the newly loaded end with the reference of the earlier
// good answer: 59 s ahead of 2024-01-01 gives 0:0:59. A reference lost in the failure would show a
// whole cooldown instead.
TYPED_TEST(NtpCooldownFailure, KeepsThePreviousReferenceAndSavesNothing) {
  Traits<TypeParam>::Put(kNtpTime.AddSeconds(3725).ToStorageText());
  ::testing::InSequence order;
  // The sequence matters because gMock tries the newest matching expectation first. Without it the
  // first check would take the failure.
  this->Answer(kSeconds2024);
  this->Fail();
  ASSERT_FALSE(this->timer->IsCanContinue());
  Traits<TypeParam>::Put(kNtpTime.AddSeconds(59).ToStorageText());  // another end, loaded by the failing check
  EXPECT_THROW(this->timer->IsCanContinue(), gloam::NetworkError);
  this->engine->Step(0);
  EXPECT_EQ(this->timer->TimeLeft(), "0:0:59");
  EXPECT_EQ(DateTime::Parse(Traits<TypeParam>::Get()), kNtpTime.AddSeconds(59));
}

// --- scene data ----------------------------------------------------------------

TEST(NtpCooldownScene, BothTimersLoadByTheirNamesAndSaveIsBindable) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("timers.json", R"({"objects": [
    {"name": "Slot", "components": [{"type": "TimeRoulette"}]},
    {"name": "Wheel", "components": [{"type": "roulette::TimeRoulette"}]},
    {"name": "SaveButton", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Slot", "component": "TimeRoulette", "method": "Save"},
      {"target": "Wheel", "component": "roulette::TimeRoulette", "method": "Save"}]}}]}]})");
  EXPECT_NE(engine.Find("Slot")->GetComponent<TimeRoulette>(), nullptr);
  EXPECT_NE(engine.Find("Wheel")->GetComponent<roulette::TimeRoulette>(), nullptr);
  ASSERT_TRUE(engine.Press("SaveButton"));
  EXPECT_EQ(gloam::Prefs::GetString(keys::TimeRoulette), "0001-01-01 02:00:00.000");
  EXPECT_EQ(SecurePrefs::GetString(keys::RouletteSavedTime), "0001-01-01 01:00:00.000");
}

// The list is read through static calls, without a timer object, and keeps the order given in the
// settings.
TEST(NtpCooldownScene, NtpServersAreTheSetting) {
  gloam::EngineOptions options;
  options.settings = NtpAt(123);
  options.settings->time.ntpServers = {"a.example", "b.example", "c.example"};
  gloam::Engine engine{std::move(options)};
  EXPECT_THAT(TimeRoulette::NtpServers(), ::testing::ElementsAre("a.example", "b.example", "c.example"));
  EXPECT_EQ(roulette::TimeRoulette::NtpServers(), TimeRoulette::NtpServers());
}

}  // namespace
