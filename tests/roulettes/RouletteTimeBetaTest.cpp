// `roulette::timeBeta`: the end kept on the network clock for the check and on
// the device clock for the display.
#include <gloamrest/roulettes/RouletteTimeBeta.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/RouletteTime.h>
#include <gloamrest/roulettes/RouletteTimeRoulette.h>
#include <gloamrest/roulettes/TimeRoulette.h>
#include "platform/MockNetworkTransport.h"
#include "platform/services/LocalPeers.h"
#include "roulettes/TimePageTimerFixture.h"

namespace {

using gloam::testing::HttpPeer;
using gloam::testing::TcpPeer;

// The digits count microseconds since 1970: 1700000000 seconds is 2023-11-14 22:13:20 UTC, so
// three hours east the page reads 01:13:20 on the 15th, the value of kPageLocal.
constexpr const char* kPage = R"(<p time="1700000000000000"/>)";
const DateTime kPageLocal(2023, 11, 15, 1, 13, 20);  // three hours east
constexpr const char* kDaytime = "\n60310 24-01-01 12:34:56 00 0 0  45.6 UT(NIST) *\n";
// The daytime line carries UTC, so its 12:34:56 becomes 15:34:56 once the three hours are added.
// It lies weeks away from the page's time, so a result shows which source produced it.
const DateTime kDaytimeLocal(2024, 1, 1, 15, 34, 56);

// The label starts as "before" so that a test can tell a label the timer never touched from one it
// cleared to "".
constexpr const char* kScene = R"({"objects": [
  {"name": "Label", "components": [{"type": "UI::Text", "fields": {"text": "before"}}]},
  {"name": "Timer", "components": [{"type": "roulette::timeBeta", "fields": {"counterText": "Label"}}]}]})";

class RouletteTimeBetaTest : public gloam::testing::TimePageTimerTest<roulette::timeBeta> {
protected:
  RouletteTimeBetaTest() : TimePageTimerTest(kPage, kScene) {}
};

struct EnableCase {
  const char* what;
  // An offset rather than a date, because the display is compared with the real device clock. With
  // no value, nothing is stored.
  std::optional<double> hoursFromNow;  // of the stored local end
  bool shown;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.what; }

class TimeBetaEnable : public ::testing::TestWithParam<EnableCase> {};

TEST_P(TimeBetaEnable, ShowsTheDeviceClockEndWithoutTheNetwork) {
  const EnableCase& c = GetParam();
  gloam::testing::ZoneGuard zone(gloam::testing::kUtcPlus3);
  gloam::EngineOptions options;
  // Any network use fails the test.
  options.network = std::make_shared<::testing::StrictMock<gloam::testing::MockNetworkTransport>>();
  gloam::Engine engine{std::move(options)};
  std::optional<DateTime> end;
  if (c.hoursFromNow) {
    end = DateTime::Now().AddHours(*c.hoursFromNow);
    // The end has to be stored before the scene loads, because the timer reads it while being
    // enabled during the load.
    gloam::Prefs::SetString(keys::TimeRouletteLocal, end->ToStorageText());
  }
  engine.LoadSceneFromText("wheel.json", kScene);
  // The end is dereferenced only for a case marked as shown, so such a case must also give
  // hoursFromNow. The others expect "", not "before": the timer clears the label when it has
  // nothing to show.
  EXPECT_EQ(engine.Find("Label")->GetComponent<gloam::ui::Text>()->text, c.shown ? end->ToClockText() : "");
}

// A whole hour on either side of now keeps the result independent of how long the test takes to
// run.
INSTANTIATE_TEST_SUITE_P(, TimeBetaEnable,
                         ::testing::Values(EnableCase{"future end", 1.0, true}, EnableCase{"past end", -1.0, false},
                                           EnableCase{"no end", std::nullopt, false}));

// The end in 2099 would be shown if enabling looked at the server key. The empty label proves it
// doesn't, and the empty request list proves that the page isn't asked either.
TEST_F(RouletteTimeBetaTest, EnableReadsOnlyTheLocalKey) {
  Start(true);
  gloam::Prefs::SetString(keys::TimeRouletteServer, "2099-01-01 10:00:00");
  Load();
  EXPECT_EQ(Label(), "");
  EXPECT_TRUE(page.requests().empty());
}

// The text is parsed before the label is written, so a failure leaves "before" in place. The load
// itself still succeeds, and the error ends up in the engine's log under the method's name.
TEST_F(RouletteTimeBetaTest, AStoredLocalEndThatDoesNotParseLeavesTheLabel) {
  Start(true);
  gloam::Prefs::SetString(keys::TimeRouletteLocal, "soon");
  Load();
  EXPECT_EQ(Label(), "before");
  EXPECT_TRUE(engine->log().Contains("roulette::timeBeta.OnEnable"));
}

struct CheckCase {
  const char* what;
  // Written to the server key alone; the local key stays empty, so the answer can't come from the
  // device clock's end.
  std::optional<std::string> storedServerEnd;
  bool pageUp;
  bool answer;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class TimeBetaCheck : public RouletteTimeBetaTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(TimeBetaCheck, ComparesTheStoredServerEndWithThePageTime) {
  const CheckCase& c = GetParam();
  Start(c.pageUp);
  Load();
  // Stored after the load on purpose: the check reads the key each time it is called, so an end
  // written since the timer was enabled still decides the answer.
  if (c.storedServerEnd) gloam::Prefs::SetString(keys::TimeRouletteServer, *c.storedServerEnd);
  EXPECT_EQ(timer->CanContinue(), c.answer);
  // Loading makes no request, so the single one counted here belongs to the check. With the page
  // down the timer is pointed at a closed port, and this peer sees nothing.
  EXPECT_EQ(page.requests().size(), c.pageUp ? 1u : 0u);  // asked even when nothing is stored
}

INSTANTIATE_TEST_SUITE_P(
    , TimeBetaCheck,
    ::testing::Values(CheckCase{"no end, page answers", std::nullopt, true, true},
                      CheckCase{"no end, page unreachable", std::nullopt, false, true},
                      CheckCase{"end stored, page unreachable", "2000-01-01 00:00:00", false, false},
                      CheckCase{"past end", "2023-11-15 01:13:19.999", true, true},
                      CheckCase{"end equal to the page time", "2023-11-15 01:13:20", true, false},
                      CheckCase{"future end", "2023-11-15 05:13:20", true, false}));

// Unlike enabling, which logs a bad text, the check lets the parse error reach its caller.
TEST_F(RouletteTimeBetaTest, ACheckWithAStoredServerEndThatDoesNotParseFails) {
  Start(true);
  Load();
  gloam::Prefs::SetString(keys::TimeRouletteServer, "later");
  EXPECT_THROW(timer->CanContinue(), DateTimeFormatError);
}

TEST_F(RouletteTimeBetaTest, SaveStoresBothEndsAndShowsTheLocalOne) {
  Start(true);
  Load();
  ASSERT_TRUE(timer->CanContinue());
  // The device clock can't be fixed, so readings on both sides of the save bracket the one it
  // takes. The server end needs no bracket, since the page's time is constant: 01:13:20 plus four
  // hours is 05:13:20.
  const DateTime before = DateTime::Now();
  timer->Save();
  const DateTime after = DateTime::Now();

  EXPECT_EQ(DateTime::Parse(gloam::Prefs::GetString(keys::TimeRouletteServer)), kPageLocal.AddHours(4));
  const DateTime local = DateTime::Parse(gloam::Prefs::GetString(keys::TimeRouletteLocal));
  // The millisecond of slack allows for a stored end that reads back slightly below the clock
  // reading it was made from. Such a loss only lowers the value, so the upper bound needs no
  // slack.
  EXPECT_GE(local, before.AddHours(4).AddMilliseconds(-1));
  EXPECT_LE(local, after.AddHours(4));
  // The label shows a second reading of the clock, which may have passed a minute since.
  EXPECT_THAT(Label(), ::testing::AnyOf(before.AddHours(4).ToClockText(), after.AddHours(4).ToClockText()));
  // The page still says 01:13:20, which is before the 05:13:20 just stored, so a save blocks the
  // next check at once.
  EXPECT_FALSE(timer->CanContinue());
}

TEST_F(RouletteTimeBetaTest, RefreshTakesADateTimeOrItsText) {
  Start(true);
  Load();
  timer->Refresh(DateTime(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(Label(), "07:08");
  timer->Refresh(std::string("2024-05-06 23:59:00"));
  EXPECT_EQ(Label(), "23:59");
  // A text that doesn't parse throws before the label is changed, so the last good end stays on
  // display.
  EXPECT_THROW(timer->Refresh(std::string("never")), DateTimeFormatError);
  EXPECT_EQ(Label(), "23:59");
}

// Which source each class's static fetchers ask; timeBeta's two names are swapped.
struct FetcherCase {
  // Doubles as the suffix of the test's name, so it must be unique and contain no spaces or
  // punctuation other than underscores.
  const char* name;
  // A plain function pointer is enough because the fetchers are static, which lets unrelated
  // classes share one table.
  DateTime (*fetch)();
  bool daytime;
};

void PrintTo(const FetcherCase& c, std::ostream* os) { *os << c.name; }

class FetcherNames : public ::testing::TestWithParam<FetcherCase> {};

// Both sources are up at the same time and give different dates, so asking the wrong one yields a
// wrong value rather than an error.
TEST_P(FetcherNames, AskTheirSource) {
  gloam::testing::ZoneGuard zone(gloam::testing::kUtcPlus3);
  HttpPeer page(200, kPage);
  TcpPeer daytime([](int fd, const std::atomic<bool>&) { gloam::testing::WriteAll(fd, kDaytime); });
  gloam::Settings settings;
  settings.time.httpHost = "127.0.0.1";
  settings.time.httpPort = page.port();
  settings.time.daytimeHost = "127.0.0.1";
  settings.time.daytimePort = daytime.port();
  gloam::EngineOptions options;
  options.settings = settings;
  // The fetchers take no arguments: the hosts and ports reach them through this engine, which must
  // exist before the call and outlive it.
  gloam::Engine engine{std::move(options)};
  EXPECT_EQ(GetParam().fetch(), GetParam().daytime ? kDaytimeLocal : kPageLocal);
}

INSTANTIATE_TEST_SUITE_P(
    , FetcherNames,
    ::testing::Values(FetcherCase{"TimeRoulette_GetNistTime", &TimeRoulette::GetNistTime, false},
                      FetcherCase{"TimeRoulette_GetNistTime1", &TimeRoulette::GetNistTime1, true},
                      FetcherCase{"RouletteTimeRoulette_GetNistTime", &roulette::TimeRoulette::GetNistTime, false},
                      FetcherCase{"RouletteTimeRoulette_GetNistTime1", &roulette::TimeRoulette::GetNistTime1, true},
                      FetcherCase{"time_GetNistTime", &roulette::time::GetNistTime, false},
                      FetcherCase{"time_GetNistTime1", &roulette::time::GetNistTime1, true},
                      FetcherCase{"timeBeta_GetNistTime", &roulette::timeBeta::GetNistTime, true},
                      FetcherCase{"timeBeta_GetNistTime1", &roulette::timeBeta::GetNistTime1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without counterText the scene is refused at load time, so a timer in a running scene can count
// on having its label.
TEST(RouletteTimeBetaScene, ALabelIsRequired) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_THROW(engine.LoadSceneFromText("bad.json", R"({"objects": [{"name": "Timer", "components": [
                 {"type": "roulette::timeBeta"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
