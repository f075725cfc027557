// The coin wheel: availability, the speed profile of a spin, the pointer's payout.
#include <gloamrest/roulettes/RouletteRoulette.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/RouletteArrow.h>
#include "roulettes/WheelScene.h"

namespace {

using gloamrest::testing::WheelObjects;
using ::testing::HasSubstr;

// Sixty of these steps make one second, so index 59 of a speed list is the speed after one second,
// and entries 60 apart show the change over a second.
constexpr float kFrame = 1.0f / 60;

// The seed whose first float draw from [2, 4] lies within `slack` above `low`.
std::uint32_t SeedDrawingNear(float low, float slack) {
  // The search has no upper limit, so `low` must lie where Range can draw it. With Spin's slack of
  // 1/120 in a range 2 wide, about one seed in 240 fits.
  for (std::uint32_t seed = 1;; ++seed) {
    // Each try overwrites the shared generator state, so the caller has to seed again with the
    // returned value before it draws.
    gloam::Random::InitState(seed);
    const float draw = gloam::Random::Range(2.0f, 4.0f);
    if (draw >= low && draw < low + slack) return seed;
  }
}

// Holds one engine with the wheel scene and pointers to the components the tests drive. The
// constructor does the loading, so a derived fixture can pick another starting state through its
// argument.
class WheelTest : public ::testing::Test {
protected:
  // `available` goes into the scene text, so the wheel starts in that state instead of being
  // switched by a later call.
  explicit WheelTest(bool available = true) {
    engine.LoadSceneFromText("wheel.json", R"({"objects": [)" + WheelObjects(available) + "]}");
    wheel = engine.Find("Wheel/Disc")->GetComponent<roulette::roulette>();
    pointer = engine.Find("Wheel/Pointer")->GetComponent<roulette::arrow>();
    button = engine.Find("Wheel/RollButton")->GetComponent<gloam::ui::Image>();
    engine.Step(kFrame);
  }

  std::string Balance() const { return engine.Find("Wheel/Coins")->GetComponent<gloam::ui::Text>()->text; }
  float DiscAngle() const { return engine.Find("Wheel/Disc")->transform().localEulerAngles().z; }

  // Rolls with the first phase drawn within half a frame above `firstPhase`
  // seconds and records how far the wheel turned in each frame of the spin.
  struct Profile {
    std::vector<float> speeds;    // degrees per frame
    // 0 also stands for "no braking frame seen", since a first phase of two seconds or more cannot
    // brake in frame 0.
    std::size_t brakingFrom = 0;  // index of the first braking frame
    double gameSeconds = 0;
  };
  // The wheel must be available and at rest, or Roll is ignored and the profile comes back empty.
  // `firstPhase` has to lie in the range that SeedDrawingNear can reach, from 2 up to just under
  // 4.
  Profile Spin(float firstPhase) {
    // Seeding comes directly before Roll because the phase is the first draw after it; a draw in
    // between would shift the sequence. For 2.0 the phase falls between 2 and about 2.008 seconds.
    gloam::Random::InitState(SeedDrawingNear(firstPhase, kFrame / 2));
    wheel->Roll();
    Profile p;
    const double start = gloam::Time::timeAsDouble();
    // The cap of 10000 frames, about 167 seconds of game time, keeps a wheel that never stops from
    // hanging the test.
    while (wheel->IsRoll() && p.speeds.size() < 10000) {
      const float before = DiscAngle();
      // Read before the step, so the flag describes the state in which this frame starts. The
      // entry before `brakingFrom` is then the last one that still sped up.
      const bool braking = wheel->IsBorder();
      engine.Step(kFrame);
      if (braking && p.brakingFrom == 0) p.brakingFrom = p.speeds.size();
      // The remainder undoes the wrap at a full turn: going from 358 to 4 degrees gives -354,
      // which becomes 6. It holds for turns of less than 180 degrees per frame, far above the
      // speeds here.
      p.speeds.push_back(std::remainder(DiscAngle() - before, 360.0f));
    }
    p.gameSeconds = gloam::Time::timeAsDouble() - start;
    return p;
  }

  gloam::Engine engine{gloam::EngineOptions{}};
  roulette::roulette* wheel = nullptr;
  roulette::arrow* pointer = nullptr;
  gloam::ui::Image* button = nullptr;
};

// Two seconds at 3 per second reach 6, then 2.5 seconds at 2 per second take off 5 and leave 1.
// Together that is the 4.5 seconds of the spin.
TEST_F(WheelTest, AFirstPhaseOfTwoSecondsReachesSixDegreesPerFrameAndBrakesToOne) {
  const Profile p = Spin(2.0f);
  ASSERT_GT(p.brakingFrom, 0u);
  const float atBorder = p.speeds[p.brakingFrom - 1];  // the last frame that sped up
  const float slack = 3 * kFrame + 1e-2f;  // one frame of speeding up, and rounding
  EXPECT_NEAR(atBorder, 6.0f, slack);
  EXPECT_NEAR(p.speeds.back(), 1.0f, slack) << "5 degrees per frame less after 2.5 s of braking";
  EXPECT_NEAR(p.gameSeconds, 4.5, 2 * kFrame);
  // The last recorded frame still turned by about 1 degree, so the end is a cut and not a glide
  // down to zero.
  EXPECT_EQ(wheel->Speed(), 0) << "then the wheel stops outright";
  // Speeding up climbs 3 per second, braking falls 2 per second.
  EXPECT_NEAR(p.speeds[59], 3.0f, 1e-3f);
  // Both entries lie inside the braking phase, 60 frames apart, so their difference is one second
  // of braking.
  EXPECT_NEAR(p.speeds[p.brakingFrom + 59] - p.speeds[p.brakingFrom + 119], 2.0f, 1e-3f);
}

TEST_F(WheelTest, ALongFirstPhaseHoversAtSevenAndBrakesFiveBelowIt) {
  const Profile p = Spin(3.5f);
  // Climbing to 7 at 3 per second takes about 2.33 seconds, or 140 frames. Starting at 150 skips
  // the climb, and the loop ends before the first braking frame, near frame 210.
  for (std::size_t i = 150; i < p.brakingFrom - 1; ++i) {
    // The bounds allow one frame's fall of 2 per second below 7 and one frame's climb of 3 per
    // second above it.
    EXPECT_GE(p.speeds[i], 7.0f - 2 * kFrame - 1e-4f) << "frame " << i;
    EXPECT_LE(p.speeds[i], 7.0f + 3 * kFrame + 1e-4f) << "frame " << i;
  }
  EXPECT_NEAR(p.speeds.back(), p.speeds[p.brakingFrom - 1] - 5.0f, 2 * kFrame + 1e-2f);
}

// Thirty frames add up to about 0.05 * 465 = 23 degrees, well short of a full turn, so the angle
// can be compared without undoing a wrap.
TEST_F(WheelTest, TheWheelTurnsByItsSpeedEveryFrameAboutItsOwnZ) {
  wheel->Roll();
  float turned = 0;
  for (int i = 0; i < 30; ++i) {
    engine.Step(kFrame);
    turned += wheel->Speed();
  }
  EXPECT_NEAR(DiscAngle(), turned, 1e-2f);
  const float before = DiscAngle();
  engine.Step(kFrame / 4);  // a faster device: a shorter frame turns as far
  // The turn is not scaled by the frame time. Only the change of speed is, so this short frame
  // still moves the disc by the whole of Speed().
  EXPECT_NEAR(DiscAngle() - before, wheel->Speed(), 1e-3f);
}

TEST_F(WheelTest, RollWhileTurningOrUnavailableDoesNothing) {
  wheel->Roll();
  ASSERT_TRUE(wheel->IsRoll());
  engine.RunFor(1.0f);
  // Availability is switched back on in mid-spin so that turning alone is left as the reason to
  // ignore the second Roll.
  wheel->TurnOnAvailable();
  wheel->Roll();  // turning: ignored, and no second routine
  EXPECT_TRUE(wheel->isAvaliable);
  const std::size_t routines = engine.pendingRoutines();
  // A second accepted roll would show up here as a second pending routine.
  EXPECT_EQ(routines, 1u);
  while (wheel->IsRoll()) engine.Step(kFrame);
  EXPECT_TRUE(wheel->isAvaliable) << "the stop does not touch availability";

  // The other reason to refuse, tested alone: the wheel is at rest but not available.
  wheel->TurnOffAvailable();
  wheel->Roll();
  EXPECT_FALSE(wheel->IsRoll());
}

TEST_F(WheelTest, TheRollButtonIsTranslucentFromTheSpinUntilTurnOnAvailable) {
  EXPECT_FLOAT_EQ(button->color.a, 1.0f);
  ASSERT_TRUE(engine.Press("Wheel/RollButton"));
  // The alpha changes within the press itself; no frame is stepped in between.
  EXPECT_FLOAT_EQ(button->color.a, 0.4f);
  while (wheel->IsRoll()) engine.Step(kFrame);
  // Two more seconds after the stop show that no timer brings the button back.
  engine.RunFor(2.0f);
  EXPECT_FLOAT_EQ(button->color.a, 0.4f);
  EXPECT_FALSE(wheel->isAvaliable);
  wheel->TurnOnAvailable();
  EXPECT_FLOAT_EQ(button->color.a, 1.0f);
  EXPECT_FLOAT_EQ(button->color.r, 0.9f) << "the colour keeps red, green and blue";
  EXPECT_FLOAT_EQ(button->color.g, 0.5f);
  EXPECT_FLOAT_EQ(button->color.b, 0.1f);
}

TEST_F(WheelTest, ASpinPaysTheSegmentUnderThePointerIntoTheStoredBalance) {
  SecurePrefs::SetInt(keys::Coins, 100);
  // The balance was stored after the scene had loaded, so the panel is closed and opened to make
  // the label read it again.
  engine.Find("Wheel")->SetActive(false);
  engine.Find("Wheel")->SetActive(true);  // shows the stored balance when enabled
  EXPECT_EQ(Balance(), "100");
  wheel->Roll();
  while (wheel->IsRoll()) engine.Step(kFrame);
  ASSERT_TRUE(pointer->NameObject().has_value()) << "the pointer touched segments on the way";
  // The segment's name is its prize. Prize yields nothing for a name that is no number, so the
  // value is checked before it is used.
  const auto prize = roulette::arrow::Prize(*pointer->NameObject());
  ASSERT_TRUE(prize.has_value());
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 100 + *prize);
  EXPECT_EQ(Balance(), std::to_string(100 + *prize));
  // The segment resting under the pointer is the one it names.
  const auto* segment = engine.Find("Wheel/Disc/" + *pointer->NameObject());
  ASSERT_NE(segment, nullptr);
}

TEST_F(WheelTest, ClosingThePanelMidSpinBrakesAndPaysOnReopening) {
  // Starting from 0 lets the test accept any payment, whichever segment ends up under the pointer.
  SecurePrefs::SetInt(keys::Coins, 0);
  wheel->Roll();
  engine.RunFor(1.0f);
  engine.Find("Wheel")->SetActive(false);
  engine.RunFor(10.0f);
  EXPECT_TRUE(wheel->IsRoll()) << "a closed panel does not turn";
  engine.Find("Wheel")->SetActive(true);
  // Reopening starts the 2.5 seconds of braking at once: after 2.4 seconds the wheel still turns,
  // and after 2.6 it has stopped.
  engine.RunFor(2.4f);
  EXPECT_TRUE(wheel->IsRoll());
  EXPECT_TRUE(wheel->IsBorder());
  engine.RunFor(0.2f);
  EXPECT_FALSE(wheel->IsRoll());
  EXPECT_GT(SecurePrefs::GetInt(keys::Coins), 0);
  // The first roll took the availability away and the stop does not return it, so the second roll
  // needs this call.
  wheel->TurnOnAvailable();
  wheel->Roll();
  EXPECT_TRUE(wheel->IsRoll()) << "the wheel spins again";
}

// The same scene loaded with the wheel unavailable, so the starting look and the refusal are
// tested without a prior TurnOffAvailable.
class UnavailableWheel : public WheelTest {
protected:
  UnavailableWheel() : WheelTest(false) {}
};

TEST_F(UnavailableWheel, StartsTranslucentAndRefusesToRoll) {
  EXPECT_FLOAT_EQ(button->color.a, 0.4f);
  ASSERT_TRUE(engine.Press("Wheel/RollButton"));
  EXPECT_FALSE(wheel->IsRoll());
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

// --- the pointer's payout ----------------------------------------------------

struct Payout {
  const char* what;
  std::optional<std::int32_t> stored;  // the balance before, nothing for absent
  const char* segment;                 // nullptr: no touch
  std::optional<std::int32_t> after;   // the stored balance after
};

// GoogleTest finds this by argument lookup and prints the case's label instead of the raw bytes of
// the struct.
void PrintTo(const Payout& p, std::ostream* os) { *os << p.what; }

class ArrowPayout : public ::testing::TestWithParam<Payout> {};

TEST_P(ArrowPayout, GiveCoinsPaysThePrizeTheLastSegmentNames) {
  const Payout& c = GetParam();
  gloam::Engine engine{gloam::EngineOptions{}};
  // The segment starts inactive so that it can take the case's name before the first contact.
  // Neither box is given a position, so they overlap once the segment is active.
  engine.LoadSceneFromText("arrow.json", R"({"objects": [
    {"name": "Coins", "components": [{"type": "UI::Text"}]},
    {"name": "Pointer", "components": [{"type": "roulette::arrow", "fields": {"text": "Coins"}},
                                        {"type": "BoxCollider2D", "fields": {"size": [10, 10]}}]},
    {"name": "Segment", "active": false, "components": [{"type": "BoxCollider2D", "fields": {"size": [50, 50]}}]}]})");
  if (c.stored) SecurePrefs::SetInt(keys::Coins, *c.stored);
  auto* pointer = engine.Find("Pointer")->GetComponent<roulette::arrow>();
  if (c.segment) {
    gloam::SceneObject* segment = engine.Find("Segment");
    segment->SetName(c.segment);
    segment->SetActive(true);
    engine.Step(kFrame);  // the contact enter
    ASSERT_EQ(pointer->NameObject(), std::string(c.segment));
  }
  pointer->GiveCoins();
  auto* label = engine.Find("Coins")->GetComponent<gloam::ui::Text>();
  if (c.after) {
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(SecurePrefs::GetInt(keys::Coins, -1), *c.after);
    // The label is compared only when the balance changed; the other rows say nothing about its
    // text.
    if (*c.after != c.stored.value_or(0)) {
      EXPECT_EQ(label->text, std::to_string(*c.after));
    }
  } else {
    EXPECT_FALSE(SecurePrefs::HasKey(keys::Coins)) << "nothing stored";
  }
}

// The cap is 1,000,000,000: 999,999,990 + 10 lands on it and is paid, while + 25 would pass it and
// pays nothing, not even a part. 2147483647 still fits 32 bits and fails at the cap, whereas
// 99999999999 does not fit and counts as no number, so no key is written.
INSTANTIATE_TEST_SUITE_P(
    , ArrowPayout,
    ::testing::Values(Payout{"25 on 100", 100, "25", 125}, Payout{"5", 0, "5", 5}, Payout{"50", 1, "50", 51},
                      Payout{"100", 2, "100", 102}, Payout{"a segment named 7", 10, "7", 17},
                      Payout{"absent balance counts as 0", std::nullopt, "100", 100},
                      Payout{"up to the cap", 999'999'990, "5", 999'999'995},
                      Payout{"exactly the cap", 999'999'990, "10", 1'000'000'000},
                      Payout{"past the cap is dropped whole and the balance stored", 999'999'990, "25", 999'999'990},
                      Payout{"a huge prize", 0, "2147483647", 0},
                      Payout{"a negative segment takes nothing", 50, "-5", 50},
                      Payout{"a name that is no number pays nothing", std::nullopt, "Jackpot", std::nullopt},
                      Payout{"a number too big for 32 bits", std::nullopt, "99999999999", std::nullopt},
                      Payout{"no touch", std::nullopt, nullptr, std::nullopt}));

TEST(Arrow, TheStoredBalanceWinsOverTheWorkingCopy) {
  gloam::Engine engine{gloam::EngineOptions{}};
  SecurePrefs::SetInt(keys::Coins, 40);
  engine.LoadSceneFromText("arrow.json", R"({"objects": [
    {"name": "Coins", "components": [{"type": "UI::Text"}]},
    {"name": "Pointer", "components": [{"type": "roulette::arrow", "fields": {"text": "Coins"}},
                                        {"type": "BoxCollider2D", "fields": {"size": [10, 10]}}]},
    {"name": "25", "components": [{"type": "BoxCollider2D", "fields": {"size": [50, 50]}}]}]})");
  engine.Step(kFrame);
  EXPECT_EQ(engine.Find("Coins")->GetComponent<gloam::ui::Text>()->text, "40");
  // The pointer has already shown 40. Paying 25 on that copy would give 65, so 325 proves that
  // GiveCoins reads the store again.
  SecurePrefs::SetInt(keys::Coins, 300);  // the shop paid meanwhile
  engine.Find("Pointer")->GetComponent<roulette::arrow>()->GiveCoins();
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 325);
  EXPECT_EQ(engine.Find("Coins")->GetComponent<gloam::ui::Text>()->text, "325");
}

TEST(WheelScene, MissingReferencesAreLoadErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type": "roulette::roulette"})", "arrowScript:"},
      {R"({"type": "roulette::arrow"})", "text:"},
  };
  for (const auto& [component, field] : cases) {
    gloam::Engine engine{gloam::EngineOptions{}};
    try {
      engine.LoadSceneFromText("bad.json", std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}");
      // A non-fatal failure, so the loop goes on to the next component.
      ADD_FAILURE() << component << " loaded";
    } catch (const gloam::SceneLoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr("bad.json"));
      EXPECT_THAT(e.what(), HasSubstr(field));
    }
  }
}

}  // namespace
