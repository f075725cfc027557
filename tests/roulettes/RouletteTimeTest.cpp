// `roulette::time`: a 4-hour cooldown on the HTTP time page's clock, shown as
// "HH:mm", against a page served on 127.0.0.1.
#include <gloamrest/roulettes/RouletteTime.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Text.h>
#include "roulettes/TimePageTimerFixture.h"

namespace {


// The page's time, 2023-11-14 22:13:20 UTC, is 2023-11-15 01:13:20 three hours east.
constexpr const char* kPage = R"(<html><body time="1700000000000000"></body></html>)";
const DateTime kPageLocal(2023, 11, 15, 1, 13, 20);

// The button's bound call passes its argument as text, so pressing it covers the whole path from
// scene data through the parse to the label, which should then read "09:05".
constexpr const char* kScene = R"({"objects": [
  {"name": "Label", "components": [{"type": "UI::Text", "fields": {"text": "before"}}]},
  {"name": "Timer", "components": [{"type": "roulette::time", "fields": {"counterText": "Label"}}]},
  {"name": "RefreshButton", "components": [{"type": "UI::Button", "fields": {"onClick": [
    {"target": "Timer", "component": "roulette::time", "method": "Refresh", "argument": "2024-01-01 09:05:00"}]}}]}]})";

class RouletteTimeTest : public gloam::testing::TimePageTimerTest<roulette::time> {
protected:
  RouletteTimeTest() : TimePageTimerTest(kPage, kScene) {}
};

struct EnableCase {
  const char* what;
  // The end as saved by an earlier session; with no value the key is left absent.
  std::optional<std::string> stored;
  // False points the timer at a closed port, so that its fetch fails.
  bool pageUp;
  std::string label;
};

void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.what; }

class RouletteTimeEnable : public RouletteTimeTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(RouletteTimeEnable, ShowsTheEndUnlessItIsEarlierThanThePageTime) {
  const EnableCase& c = GetParam();
  // The order matters: the engine comes first, then the stored end, then the load, during which
  // the timer is enabled and reads that end.
  Start(c.pageUp);
  if (c.stored) gloam::Prefs::SetString(keys::TimeRoulette, *c.stored);
  Load();
  EXPECT_EQ(Label(), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    , RouletteTimeEnable,
    ::testing::Values(EnableCase{"future end", "2023-11-15 14:30:00", true, "14:30"},
                      EnableCase{"past end", "2023-11-15 01:00:00", true, ""},
                      // Only local time makes this past: in UTC the page says 22:13 the day before.
                      EnableCase{"past end in local time", "2023-11-15 00:30:00", true, ""},
                      EnableCase{"end equal to the page time", "2023-11-15 01:13:20.000", true, "01:13"},
                      EnableCase{"page unreachable shows even a past end", "2023-11-15 01:00:00", false, "01:00"},
                      EnableCase{"no stored end", std::nullopt, true, ""},
                      EnableCase{"no stored end, page unreachable", std::nullopt, false, ""}));

// The page is needed only to compare with an end, so with none stored the timer skips the request.
TEST_F(RouletteTimeTest, EnableWithoutAStoredEndAsksNoPage) {
  Start();
  Load();
  EXPECT_TRUE(page.requests().empty());
}

TEST_F(RouletteTimeTest, AStoredEndThatDoesNotParseLeavesTheLabelAndIsLogged) {
  Start();
  gloam::Prefs::SetString(keys::TimeRoulette, "half past two");
  Load();
  EXPECT_EQ(Label(), "before");
  EXPECT_TRUE(engine->log().Contains("roulette::time.OnEnable"));
  // The stored text is parsed before the page is asked, so a bad one costs no request.
  EXPECT_TRUE(page.requests().empty());
}

struct CheckCase {
  const char* what;
  std::optional<std::string> stored;
  bool pageUp;
  bool answer;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class RouletteTimeCheck : public RouletteTimeTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RouletteTimeCheck, IsTheEndOfTheLastEnableStrictlyBeforeThePageTime) {
  const CheckCase& c = GetParam();
  Start(c.pageUp);
  // This must come before the load: the check works on the end read when the timer was enabled,
  // and one stored later would be ignored.
  if (c.stored) gloam::Prefs::SetString(keys::TimeRoulette, *c.stored);
  Load();
  EXPECT_EQ(timer->CanContinue(), c.answer);
}

// Here an unreachable page always means no, even when no end is stored; roulette::timeBeta answers
// yes in that case. The comparison is strict: an end one millisecond before 01:13:20 passes and an
// equal one doesn't.
INSTANTIATE_TEST_SUITE_P(, RouletteTimeCheck,
                         ::testing::Values(CheckCase{"no end, page answers", std::nullopt, true, true},
                                           CheckCase{"no end, page unreachable", std::nullopt, false, false},
                                           CheckCase{"past end", "2023-11-15 01:13:19.999", true, true},
                                           CheckCase{"end equal to the page time", "2023-11-15 01:13:20", true, false},
                                           CheckCase{"future end", "2023-11-15 05:00:00", true, false}));

// The end in 2099 would refuse the check if the store were read again. The answer stays yes
// because the timer keeps the end it found when enabled, which here was none.
TEST_F(RouletteTimeTest, CheckUsesTheEndOfTheLastEnableNotTheStore) {
  Start();
  Load();
  gloam::Prefs::SetString(keys::TimeRoulette, "2099-01-01 00:00:00");
  EXPECT_TRUE(timer->CanContinue());
}

TEST_F(RouletteTimeTest, SaveStoresFourHoursAfterTheLastCheckAndShowsIt) {
  Start();
  Load();
  // The check has to run before the save, because the save counts its four hours from the page
  // time that the check fetched: 01:13:20 becomes 05:13:20, shown as "05:13".
  ASSERT_TRUE(timer->CanContinue());
  timer->Save();
  EXPECT_EQ(DateTime::Parse(gloam::Prefs::GetString(keys::TimeRoulette)), kPageLocal.AddHours(4));
  EXPECT_EQ(Label(), "05:13");
  // The save also replaces the end held in memory; otherwise this check would still go by the
  // earlier state, in which no end was set.
  EXPECT_FALSE(timer->CanContinue());

  // Enabled again, it reads the stored end back.
  engine->Find("Timer")->SetActive(false);
  // Overwriting the label makes sure that the "05:13" below is written by the second enable and
  // not left over from the save.
  engine->Find("Label")->GetComponent<gloam::ui::Text>()->text = "cleared";
  engine->Find("Timer")->SetActive(true);
  EXPECT_EQ(Label(), "05:13");
}

TEST_F(RouletteTimeTest, RefreshShowsTheGivenEnd) {
  Start();
  Load();
  ASSERT_TRUE(engine->Press("RefreshButton"));
  EXPECT_EQ(Label(), "09:05");
  // The page's time in November 2023 is before the refreshed end in January 2024, hence the
  // refusal.
  EXPECT_FALSE(timer->CanContinue());  // the refreshed end is the one checked
  // The text is parsed before anything is shown, so a bad one leaves the earlier end on the label.
  EXPECT_THROW(timer->Refresh("tomorrow"), DateTimeFormatError);
  EXPECT_EQ(Label(), "09:05");
  EXPECT_FALSE(gloam::Prefs::HasKey(keys::TimeRoulette));  // a refresh stores nothing
}

// A timer without its label is rejected while the scene loads, not when it first tries to write.
TEST(RouletteTimeScene, ALabelIsRequired) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_THROW(engine.LoadSceneFromText("bad.json", R"({"objects": [{"name": "Timer", "components": [
                 {"type": "roulette::time"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
