/*
 * Tests a prize strip whose parts work together through static state and contacts. Play raises the
 * shared Roulette::speed, which each Item reads to move left; an item leaving the start point
 * makes the roulette add the next, and the end point sends arrivals back to the pool. The window
 * remembers the name it touched last, and that name is the winner once the speed is back at zero.
 * Because the speed and the events outlive an engine, the fixture resets and unsubscribes around
 * each test. Quarter-second frames serve exact timing, and sixtieth-second frames serve movement
 * and contacts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/world/Collider2D.h>
#include <gloamrest/engine/world/Physics2D.h>
#include <gloamrest/roulettes/EndPoint.h>
#include <gloamrest/roulettes/Item.h>
#include <gloamrest/roulettes/Roulette.h>
#include <gloamrest/roulettes/StartPoint.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using gloam::SceneObject;

// The names the shop pays prizes by.
const std::vector<std::string> kPrizes{"Image5",     "Image10",      "Image50",     "Image100",
                                       "ImageHand5", "ImageShield5", "ImageSpears5"};

// A strip along x: items (100 wide) appear at the start point (x = 300) and run
// left past the window (x = 0, 10 wide) to the end point (x = -400). The start
// point's shape sits at the item's trailing edge, so an item clears it once it
// has moved its own width and the strip has no gaps.
const std::string kStart = R"("pointOfStart": "Panel/Start",)";
// The fragment ends in a comma because StripScene writes the "items" key directly after it.
// Anything added to the fields has to end the same way.
const std::string kFields = R"("maxSpeed": 6, "minTime": 3, )" + kStart;

// Builds the whole scene as JSON: one template per prize name, each an Item with a 100-wide box,
// and a panel with window, start and end. `items` must be a JSON array, since it is pasted in
// unchanged.
std::string StripScene(const std::string& items, const std::string& fields = kFields) {
  std::string templates;
  for (const std::string& name : kPrizes) {
    if (!templates.empty()) templates += ",";
    templates += R"({"name": ")" + name + R"(", "components": [{"type": "Item"},
                   {"type": "BoxCollider2D", "fields": {"size": [100, 100]}}]})";
  }
  return R"({"templates": [)" + templates + R"(],
    "objects": [{"name": "Panel", "children": [
      {"name": "Window", "components": [
        {"type": "Roulette", "fields": {)" + fields + R"( "items": )" + items + R"(}},
        {"type": "BoxCollider2D", "fields": {"size": [10, 100]}}]},
      {"name": "Start", "position": [300, 0, 0], "components": [
        {"type": "StartPoint"}, {"type": "BoxCollider2D", "fields": {"offset": [-49, 0], "size": [2, 100]}}]},
      {"name": "End", "position": [-400, 0, 0], "components": [
        {"type": "EndPoint"}, {"type": "BoxCollider2D", "fields": {"size": [10, 100]}}]}]}]})";
}

// A chance of 1 marks a set as Rare and a missing chance means Default, so two of the seven sets
// are rare.
const std::string kAllPrizes = R"([{"template": "Image5"}, {"template": "Image10"}, {"template": "Image50"},
  {"template": "Image100", "chance": 1}, {"template": "ImageHand5"}, {"template": "ImageShield5"},
  {"template": "ImageSpears5", "chance": 1}])";

// The static callbacks below are plain functions and cannot capture a test's locals, so they write
// to this shared list. It lives on between tests, which is why SetUp clears it.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}
void OnStartedEvent() { Heard().push_back("StartedEvent"); }
void OnWinEvent() { Heard().push_back("WinEvent"); }

// A fixed seed makes the random phase lengths and item draws repeat from run to run.
gloam::EngineOptions Seeded(std::uint32_t seed) {
  gloam::EngineOptions options;
  options.seed = seed;
  return options;
}

// Each test gets its own engine with the same seed, so tests do not depend on the draws of earlier
// ones. What is static in Roulette is shared all the same and is handled in SetUp and TearDown.
struct RouletteTest : ::testing::Test {
  gloam::Engine engine{Seeded(20240611)};

  void SetUp() override {
    // The speed is static. A value left by an earlier test would set the items of this one moving
    // before any Play.
    Roulette::speed = 0;
    Heard().clear();
    Roulette::StartedEvent.Subscribe(other::Callback::Static(&OnStartedEvent));
    Roulette::WinEvent.Subscribe(other::Callback::Static(&OnWinEvent));
  }
  void TearDown() override {
    // A new Callback built from the same function matches the subscribed one, so no handle has to
    // be kept.
    Roulette::StartedEvent.Unsubscribe(other::Callback::Static(&OnStartedEvent));
    Roulette::WinEvent.Unsubscribe(other::Callback::Static(&OnWinEvent));
    Roulette::speed = 0;
  }

  // `moreFields` goes between the standard fields and the items, so it must be empty or end in a
  // comma. The returned reference points into the loaded scene and is of no use once another scene
  // replaces it.
  Roulette& Load(const std::string& items = kAllPrizes, const std::string& moreFields = "") {
    engine.LoadSceneFromText("strip.json", StripScene(items, kFields + moreFields));
    engine.Step(0.25f);  // first steps run
    return *engine.Find("Panel/Window")->GetComponent<Roulette>();
  }
  // Active items on the strip, nearest the start point last.
  std::vector<SceneObject*> StripItems() const {
    std::vector<SceneObject*> out;
    const SceneObject* start = engine.Find("Panel/Start");
    // Parked clones stay children of the start point but are inactive, so the filter leaves just
    // the items that are on the strip.
    for (std::size_t i = 0; i < start->childCount(); ++i)
      if (start->GetChild(i)->activeSelf()) out.push_back(start->GetChild(i));
    return out;
  }
  // Steps until the spin has ended; the game time it took.
  double SpinToTheEnd(Roulette& roulette, float dt, double limit = 30) {
    // The limit counts game time, so a spin that never ends makes the caller's checks fail instead
    // of hanging the run.
    const double begun = engine.time();
    while (roulette.IsPlaying() && engine.time() - begun < limit) engine.Step(dt);
    return engine.time() - begun;
  }
};

// --- speed profile ---------------------------------------------------------

struct Profile {
  int maxSpeed;
  int minTime;
};
void PrintTo(const Profile& p, std::ostream* os) { *os << "maxSpeed " << p.maxSpeed << ", minTime " << p.minTime; }

// Takes the engine and event setup from RouletteTest and adds the parameter, so profile cases run
// with the same reset of static state.
struct RouletteProfile : RouletteTest, ::testing::WithParamInterface<Profile> {};

// Quarter-second frames keep every sum exact, so the ramp can be checked to the last bit.
TEST_P(RouletteProfile, RampsUpAtTwoPerSecondHoldsBrakesAtTwoPerSecondAndWinsAtTheNextWholeSecondTest) {
  const Profile& p = GetParam();
  // Load is bypassed because its field text fixes maxSpeed and minTime, which vary here.
  engine.LoadSceneFromText("strip.json", StripScene(kAllPrizes, R"("maxSpeed": )" + std::to_string(p.maxSpeed) +
                                                                   R"(, "minTime": )" + std::to_string(p.minTime) +
                                                                   ", " + kStart));
  engine.Step(0.25f);
  Roulette& roulette = *engine.Find("Panel/Window")->GetComponent<Roulette>();
  double wonAt = -1;
  // The listener notes the time inside the frame in which the win fires, and that also ends the
  // sampling loop.
  roulette.Win.AddListener([&] { wonAt = engine.time(); });
  const double begun = engine.time();
  roulette.Play();
  std::vector<std::pair<double, float>> samples;  // (seconds into the spin, speed after the frame)
  while (wonAt < 0 && engine.time() - begun < 30) {
    engine.Step(0.25f);
    samples.emplace_back(engine.time() - begun, Roulette::speed);
  }
  ASSERT_GE(wonAt, 0) << "the spin never ended";

  // The speed-up phase ends where the speed first drops.
  std::size_t drop = 1;
  while (drop < samples.size() && samples[drop].second >= samples[drop - 1].second) ++drop;
  // The search passes over equal speeds, so time spent at the top counts as speed-up. With speeds
  // 5.5, 6, 6, 5.5 it stops at the last value, and the entry before it marks the end of the phase.
  ASSERT_LT(drop, samples.size());
  const double speedUp = samples[drop - 1].first;
  EXPECT_GE(speedUp, p.minTime);
  // The phase is minTime plus a random 0, 1 or 2 seconds.
  EXPECT_LE(speedUp, p.minTime + 2);
  EXPECT_EQ(speedUp, std::floor(speedUp)) << "a whole number of seconds";

  // The top is whatever the ramp reached, capped at maxSpeed. For maxSpeed 10 and a phase of 3
  // seconds it is 6, and braking takes 3 seconds. For maxSpeed 1 and a phase of 2 seconds it is 1,
  // braking takes half a second, and the win waits for the next whole second, at 3.
  const double top = std::min(2 * speedUp, static_cast<double>(p.maxSpeed));
  for (const auto& [t, speed] : samples) {
    const double expected = t <= speedUp ? std::min(2 * t, static_cast<double>(p.maxSpeed))
                                         : std::max(top - 2 * (t - speedUp), 0.0);
    // Exact equality works because each frame changes the speed by 0.5, which a float holds
    // without rounding.
    EXPECT_EQ(speed, static_cast<float>(expected)) << "at " << t << " s";
  }
  // Tests for a stop come once a second after the speed-up phase.
  EXPECT_EQ(wonAt - begun, speedUp + std::ceil(top / 2));
  EXPECT_FALSE(roulette.IsPlaying());
  EXPECT_EQ(Roulette::speed, 0);
}

// The rows cover a top met exactly at the shortest phase (6 after 3 s), one met only with both
// extra seconds (10 after 5 s), a long hold at a low top, and phases that may end before the top
// is reached.
INSTANTIATE_TEST_SUITE_P(Roulette, RouletteProfile,
                         ::testing::Values(Profile{6, 3}, Profile{10, 3}, Profile{1, 2}, Profile{6, 1}));

TEST_F(RouletteTest, AtSixtyFramesASecondTheSpeedOvershootsByAtMostOneStepAndSettlesOnExactlyZero) {
  Roulette& roulette = Load();
  double wonAt = -1;
  roulette.Win.AddListener([&] { wonAt = engine.time(); });
  const float dt = 1.0f / 60;
  roulette.Play();
  double zeroAt = -1;
  float previous = 0;
  float peak = 0;
  while (wonAt < 0 && engine.time() < 30) {
    engine.Step(dt);
    const float speed = Roulette::speed;
    peak = std::max(peak, speed);
    // A sixtieth is not exact, so the ramp may pass the top or zero by one step of 2/60 before it
    // is corrected.
    EXPECT_LE(speed, 6 + 2 * dt + 1e-4f);
    EXPECT_GE(speed, -2 * dt - 1e-4f);
    if (previous < 0) {
      EXPECT_EQ(speed, 0.0f) << "a dip below zero is set back to exactly zero";
    }
    // Waiting for a peak above 0 keeps the resting speed before the ramp from being taken for the
    // stop.
    if (speed == 0 && zeroAt < 0 && peak > 0) zeroAt = engine.time();
    previous = speed;
  }
  ASSERT_GE(wonAt, 0);
  EXPECT_GE(peak, 6.0f);
  ASSERT_GE(zeroAt, 0);
  EXPECT_GE(wonAt, zeroAt);
  // The stop is tested once a second, so up to a second may pass between reaching zero and the
  // win, plus one frame for rounding.
  EXPECT_LE(wonAt - zeroAt, 1.0 + dt) << "the win comes at the first test after the stop";
}

TEST_F(RouletteTest, TheSpeedUpPhaseLastsMinTimeOrOneOrTwoSecondsMoreNeverThreeMore) {
  Roulette& roulette = Load();
  std::map<int, int> lengths;
  for (int spin = 0; spin < 40; ++spin) {
    roulette.Play();
    const double begun = engine.time();
    double slowDown = -1;
    float previous = 0;
    while (roulette.IsPlaying() && engine.time() - begun < 30) {
      engine.Step(0.25f);
      // The drop is seen only at the end of the first braking frame, so one frame is taken off:
      // noticed at 3.25 s, the phase lasted 3.
      if (slowDown < 0 && Roulette::speed < previous) slowDown = engine.time() - begun - 0.25;
      previous = Roulette::speed;
    }
    // A spin whose speed never fell would be filed under -1 and fail the comparison of the seen
    // lengths below.
    ++lengths[static_cast<int>(slowDown)];
  }
  std::set<int> seen;
  for (const auto& [seconds, count] : lengths) seen.insert(seconds);
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

// --- spin events -------------------------------------------------------------

TEST_F(RouletteTest, EachSpinCallsStartedThenStartedEventAndOnceStoppedWinThenWinEvent) {
  Roulette& roulette = Load();
  // Started and Win belong to this roulette, while StartedEvent and WinEvent are static and heard
  // through the fixture. Logging all four into one list is what makes their order testable.
  roulette.Started.AddListener([] { Heard().push_back("Started"); });
  roulette.Win.AddListener([] { Heard().push_back("Win"); });

  roulette.Play();
  roulette.Play();  // twice in a row: one spin
  EXPECT_THAT(Heard(), ElementsAre("Started", "StartedEvent"));
  // Two seconds are less than minTime, so this Play arrives while the wheel is still speeding up.
  engine.RunFor(2);
  roulette.Play();  // during the spin: ignored
  SpinToTheEnd(roulette, 0.25f);
  EXPECT_THAT(Heard(), ElementsAre("Started", "StartedEvent", "Win", "WinEvent"));

  engine.RunFor(1);
  EXPECT_EQ(Heard().size(), 4u) << "nothing fires at rest";
  roulette.Play();
  SpinToTheEnd(roulette, 0.25f);
  EXPECT_THAT(Heard(), ElementsAre("Started", "StartedEvent", "Win", "WinEvent", "Started", "StartedEvent", "Win",
                                   "WinEvent"));
}

TEST_F(RouletteTest, ASpinWithoutSubscribersSimplyEnds) {
  Roulette& roulette = Load();
  // Called by hand to drop the fixture's callbacks before the spin. GoogleTest calls it once more
  // afterwards, when there is nothing left to unsubscribe.
  TearDown();  // no subscribers left
  roulette.Play();
  SpinToTheEnd(roulette, 0.25f);
  EXPECT_FALSE(roulette.IsPlaying());
  EXPECT_TRUE(Heard().empty());
}

TEST_F(RouletteTest, ASpinCutOffByClosingThePanelBrakesAndPaysWhenItOpensAgain) {
  Roulette& roulette = Load();
  roulette.Win.AddListener([] { Heard().push_back("Win"); });
  roulette.Play();
  engine.RunFor(2);
  SceneObject* panel = engine.Find("Panel");
  panel->SetActive(false);
  // Far longer than a whole spin, so a routine that kept running behind the closed panel would
  // have fired the win by now.
  engine.RunFor(10);
  EXPECT_THAT(Heard(), ElementsAre("StartedEvent"));
  EXPECT_TRUE(roulette.IsPlaying());

  panel->SetActive(true);
  // Reopening finishes the interrupted spin; no second StartedEvent appears, and the win comes
  // once.
  SpinToTheEnd(roulette, 0.25f);
  EXPECT_THAT(Heard(), ElementsAre("StartedEvent", "Win", "WinEvent"));
  roulette.Play();
  EXPECT_THAT(Heard(), ElementsAre("StartedEvent", "Win", "WinEvent", "StartedEvent")) << "it takes new spins";
}

// --- the strip ---------------------------------------------------------------

TEST_F(RouletteTest, TheStripRunsGaplessFromStartToEndOnAFewPooledClonesAndTheItemInTheWindowWins) {
  // The scene's Win list calls ShowWinnerItem on the window, so the prize appears without any code
  // in the test.
  Roulette& roulette =
      Load(kAllPrizes, R"("Win": [{"target": "Panel/Window", "component": "Roulette", "method": "ShowWinnerItem"}],)");
  int spawns = 0;
  // The observer counts every hand-out, reused clones included, whereas the pool's totals further
  // down count distinct clones. Comparing the two proves the reuse.
  engine.SetSpawnObserver([&](const gloam::Template&, SceneObject&) { ++spawns; });
  EXPECT_TRUE(StripItems().empty()) << "the strip starts empty";
  roulette.Play();
  // No frame has been stepped since Play, so the spin's first step runs inside the call.
  ASSERT_EQ(StripItems().size(), 1u) << "the spin's first step puts the first item at the start point";
  EXPECT_EQ(StripItems()[0]->transform().position().x, 300);

  float widestGap = 0;
  while (roulette.IsPlaying()) {
    engine.Step(1.0f / 60);
    std::vector<float> xs;
    for (SceneObject* item : StripItems()) xs.push_back(item->transform().position().x);
    std::sort(xs.begin(), xs.end());
    // Positions are item centres, so the distance between neighbours less the width of 100 is the
    // gap.
    for (std::size_t i = 1; i < xs.size(); ++i) widestGap = std::max(widestGap, xs[i] - xs[i - 1] - 100);
    // The end shape covers x from -405 to -395, and an item's left edge is at its x - 50, so
    // contact begins at -345. The top speed of 6 moves 10 units per frame; two frames and 1 for
    // rounding are allowed on top.
    for (float x : xs) EXPECT_GT(x, -345 - 2 * 10 - 1) << "items leave at the end point";
  }
  // A clone added during the contacts starts moving the frame after (its first
  // step comes first), so neighbours part by at most two frames' travel.
  EXPECT_LE(widestGap, 2 * 10 + 0.5f);

  std::size_t clones = 0;
  for (const std::string& name : kPrizes) {
    const gloam::Template* t = engine.activeScene().FindTemplate(name);
    clones += engine.pool().CountSpawned(*t) + engine.pool().CountParked(*t);
  }
  // Even the shortest spin, 3 seconds up to 6 and 3 down, moves the strip 1800 units, which is
  // eighteen item widths.
  EXPECT_GT(spawns, 15) << "a spin runs many items past the window";
  EXPECT_LT(clones, static_cast<std::size_t>(spawns)) << "on clones the pool hands out again";

  // The winner is what touched the window last: an item resting in it.
  const std::string winner = roulette.GetWinnerItem();
  auto* window = engine.Find("Panel/Window")->GetComponent<gloam::Collider2D>();
  std::vector<std::string> inWindow;
  for (SceneObject* item : StripItems())
    if (engine.physics2D().IsTouching(*window, *item->GetComponent<gloam::Collider2D>()))
      inWindow.push_back(item->name());
  // Two neighbours can touch the 10-wide window at once, so the winner has to be among them rather
  // than be the only one.
  EXPECT_THAT(inWindow, ::testing::Contains(winner + "(Clone)"));
  EXPECT_NE(std::find(kPrizes.begin(), kPrizes.end(), winner), kPrizes.end());

  // The Win list showed the prize in the window.
  SceneObject* shown = engine.Find("Panel/Window")->FindChild(winner + "(Clone)");
  ASSERT_NE(shown, nullptr);
  // The copy is centred in the window because it is a child of it with no offset.
  EXPECT_EQ(shown->transform().localPosition(), (gloam::Vector3{0, 0, 0}));
  EXPECT_TRUE(engine.log().Contains("Winner item is: " + winner));
}

TEST_F(RouletteTest, RecycleAllItemsParksTheStripDestroysWhatWasParkedAndTheNextSpinStartsFromOneItem) {
  Roulette& roulette =
      Load(kAllPrizes, R"("Win": [{"target": "Panel/Window", "component": "Roulette", "method": "ShowWinnerItem"}],)");
  roulette.Play();
  SpinToTheEnd(roulette, 1.0f / 60);
  engine.Step(1.0f / 60);
  ASSERT_GT(StripItems().size(), 3u);
  // The clones that reached the end point wait in the pool.
  std::vector<SceneObject*> parkedBefore;
  const SceneObject* start = engine.Find("Panel/Start");
  for (std::size_t i = 0; i < start->childCount(); ++i)
    if (engine.pool().IsParked(start->GetChild(i))) parkedBefore.push_back(start->GetChild(i));
  ASSERT_FALSE(parkedBefore.empty()) << "a spin sends items past the end point";
  const std::vector<SceneObject*> onTheStrip = StripItems();
  // The event reaches more clones than are visible. That is why RecycleAllItems also acts on the
  // parked ones.
  EXPECT_GT(Roulette::RecycleItemsEvent.size(), onTheStrip.size()) << "parked clones stay subscribed";

  // The item recycled on the start point leaves it, which adds the next one:
  // possibly a parked clone handed out again before its turn in the event.
  std::vector<SceneObject*> respawned;
  engine.SetSpawnObserver([&](const gloam::Template&, SceneObject& clone) { respawned.push_back(&clone); });
  roulette.RecycleAllItems();
  // Recording ends here, so `respawned` holds only clones handed out in the course of
  // RecycleAllItems.
  engine.SetSpawnObserver(nullptr);
  EXPECT_TRUE(StripItems().empty());
  for (SceneObject* item : onTheStrip) EXPECT_TRUE(engine.pool().IsParked(item)) << item->name();
  for (SceneObject* item : parkedBefore) {
    // A clone that was parked and then handed out again was active when its turn came, so it was
    // parked once more instead of destroyed.
    if (std::find(respawned.begin(), respawned.end(), item) != respawned.end()) continue;
    // Recycling a clone that is already parked destroys it, so a pointer to a parked item does not
    // outlast this call.
    EXPECT_TRUE(item->isDestroyed()) << "told to recycle while parked";
  }
  EXPECT_EQ(engine.Find("Panel/Window")->childCount(), 1u);
  EXPECT_FALSE(engine.Find("Panel/Window")->GetChild(0)->activeSelf()) << "the prize copy goes back too";
  for (const std::string& name : kPrizes)
    EXPECT_EQ(engine.pool().CountSpawned(*engine.activeScene().FindTemplate(name)), 0u) << name;

  // The start point's exit for the item recycled on it added one more, which
  // the pool's pass over the strip's templates took back as well.
  engine.RunFor(1);
  // The empty strip has to stay empty: no start point exit is left over that would add an item in
  // a later frame.
  EXPECT_TRUE(StripItems().empty());
  roulette.RecycleAllItems();  // again, with everything parked: all of it goes
  std::size_t parked = 0;
  // Clones are parked under the object they were spawned for, so both the start point and the
  // window are counted.
  for (const SceneObject* holder : {start, static_cast<const SceneObject*>(engine.Find("Panel/Window"))})
    for (std::size_t i = 0; i < holder->childCount(); ++i) parked += engine.pool().IsParked(holder->GetChild(i)) ? 1 : 0;
  EXPECT_EQ(parked, 0u);
  EXPECT_EQ(Roulette::RecycleItemsEvent.size(), 0u) << "destroyed clones unsubscribe";
  roulette.Play();
  // Every earlier clone is destroyed at this point, so the first item of this spin has to be a new
  // one.
  EXPECT_EQ(StripItems().size(), 1u) << "the pool makes a new clone when it runs short";
  SpinToTheEnd(roulette, 1.0f / 60);
}

TEST_F(RouletteTest, AfterTheRouletteIsDestroyedLeavingTheStartPointAddsNoItem) {
  Roulette& roulette = Load();
  roulette.Play();
  engine.Step(0.25f);
  ASSERT_EQ(StripItems().size(), 1u);
  engine.Destroy(&roulette.gameObject());
  // Two seconds at speed 2 move the item 400 units, from 300 to around -100. It clears the start
  // point but stays short of the end point, so the count can only change if something still adds
  // items.
  Roulette::speed = 2;  // the strip keeps moving without its roulette
  engine.RunFor(2);
  EXPECT_EQ(StripItems().size(), 1u);
  // The roulette's own subscription has to go with it, or the exit would call into a destroyed
  // component.
  EXPECT_EQ(StartPoint::ItemExit.size(), 0u);
}

TEST_F(RouletteTest, TheFirstItemClearingTheStartPointAddsTheNext) {
  Roulette& roulette = Load();
  roulette.Play();
  // At 2 per second the first item needs a while to move its own width.
  while (StripItems().size() == 1 && engine.time() < 10) engine.Step(1.0f / 60);
  ASSERT_EQ(StripItems().size(), 2u);
  // The start shape begins at x = 250 and an item's right edge is at its x + 50, so the item has
  // cleared the shape below 200.
  EXPECT_LT(StripItems()[0]->transform().position().x, 200);
  // The new item has not moved yet: it was added during the contacts of the last frame.
  EXPECT_EQ(StripItems()[1]->transform().position().x, 300);
}

// --- the prize's name ----------------------------------------------------------

struct Seen {
  // Name of the object that touches the window, and below it the prize name expected from it.
  std::string object;
  std::string winner;
};
void PrintTo(const Seen& s, std::ostream* os) { *os << '"' << s.object << '"'; }

struct RouletteWinner : RouletteTest, ::testing::WithParamInterface<Seen> {};

TEST_P(RouletteWinner, IsTheTextBeforeTheFirstCloneMarkOrTheNameUnchanged) {
  Roulette& roulette = Load();
  // The object is created at the origin, where the window stands, so the contact needs no
  // movement.
  SceneObject& seen = engine.CreateObject(GetParam().object);
  seen.AddComponent<gloam::BoxCollider2D>();
  engine.Step(0.25f);  // enter
  engine.Step(0.25f);  // stay: the window takes the name
  EXPECT_EQ(roulette.GetWinnerItem(), GetParam().winner);
}

// The cut is made at the first mark and nothing is trimmed: a name that is only the mark leaves an
// empty text, and "Image5 (Clone) copy" keeps the space before the mark.
INSTANTIATE_TEST_SUITE_P(Roulette, RouletteWinner,
                         ::testing::Values(Seen{"Image50(Clone)", "Image50"}, Seen{"Image50", "Image50"},
                                           Seen{"ImageHand5(Clone)(Clone)", "ImageHand5"}, Seen{"(Clone)", ""},
                                           Seen{"Image5 (Clone) copy", "Image5 "}));

TEST_F(RouletteTest, NothingSeenGivesAnEmptyWinner) { EXPECT_EQ(Load().GetWinnerItem(), ""); }

TEST_F(RouletteTest, ShowWinnerItemLogsThePrizeAndPutsItsTemplateInTheWindowOrNothingWhenNoneMatches) {
  Roulette& roulette = Load();
  SceneObject& seen = engine.CreateObject("Image10(Clone)");
  seen.AddComponent<gloam::BoxCollider2D>();
  engine.Step(0.25f);
  engine.Step(0.25f);
  roulette.ShowWinnerItem();
  EXPECT_TRUE(engine.log().Contains("Winner item is: Image10"));
  SceneObject* window = engine.Find("Panel/Window");
  ASSERT_EQ(window->childCount(), 1u);
  EXPECT_EQ(window->GetChild(0)->name(), "Image10(Clone)");
  EXPECT_EQ(window->GetChild(0)->sourceTemplate(), engine.activeScene().FindTemplate("Image10"));

  // The window reads the name again on each stay, so renaming the object in place changes the
  // winner after one frame.
  seen.SetName("Bogus(Clone)");
  engine.Step(0.25f);
  roulette.ShowWinnerItem();
  EXPECT_TRUE(engine.log().Contains("Winner item is: Bogus"));
  // The name is logged even without a matching template, and the one child is still the copy from
  // the first call.
  EXPECT_EQ(window->childCount(), 1u) << "no template matches: nothing is spawned";
}

// --- the rarity rule -----------------------------------------------------------

struct Odds {
  const char* what;
  std::vector<std::pair<std::string, int>> sets;  // template, chance
};
void PrintTo(const Odds& o, std::ostream* os) { *os << o.what; }

// What the rule gives: a drawn Default set enters; a drawn Rare set keeps its
// place one time in 25, else another set, drawn evenly, stands in for it.
std::map<std::string, double> Expected(const Odds& odds) {
  // With three sets, one of them rare, the rare one gets 1/75, about 0.013. Each of the others
  // gets 1/3 plus half of 1/3 * 24/25, about 0.493. The shares add up to 1.
  std::map<std::string, double> p;
  const double n = static_cast<double>(odds.sets.size());
  for (std::size_t i = 0; i < odds.sets.size(); ++i) {
    if (odds.sets[i].second == 0) {
      p[odds.sets[i].first] += 1 / n;
      continue;
    }
    p[odds.sets[i].first] += 1 / n / 25;
    for (std::size_t j = 0; j < odds.sets.size(); ++j)
      if (j != i) p[odds.sets[j].first] += 1 / n * 24 / 25 / (n - 1);
  }
  return p;
}

struct RouletteOdds : RouletteTest, ::testing::WithParamInterface<Odds> {};

TEST_P(RouletteOdds, DrawsFollowTheRarityRule) {
  std::string items = "[";
  for (const auto& [name, chance] : GetParam().sets)
    items += (items.size() > 1 ? "," : "") + std::string(R"({"template": ")") + name + R"(", "chance": )" +
             std::to_string(chance) + "}";
  Roulette& roulette = Load(items + "]");
  std::map<std::string, int> counts;
  SceneObject* last = nullptr;
  engine.SetSpawnObserver([&](const gloam::Template& t, SceneObject& clone) {
    ++counts[t.name()];
    last = &clone;
  });
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) {
    // Cleared before each draw, so a call that spawned nothing is caught instead of passing on the
    // previous clone.
    last = nullptr;
    roulette.GenerateNewItem();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->parent(), engine.Find("Panel/Start"));
    // Recycling at once lets 30000 draws run on few clones. No frame is stepped in the loop, so
    // the start point has no contact to lose and adds no extra draws.
    engine.pool().Recycle(last);
  }
  for (const auto& [name, p] : Expected(GetParam())) {
    // Standard deviation of a binomial count. For a share of 1/75 the mean is 400 and the
    // deviation about 20, so counts within roughly 90 of the mean pass.
    const double sd = std::sqrt(kDraws * p * (1 - p));
    EXPECT_NEAR(counts[name], kDraws * p, 4.5 * sd + 1) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roulette, RouletteOdds,
    ::testing::Values(Odds{"only defaults", {{"Image5", 0}, {"Image10", 0}, {"Image50", 0}}},
                      Odds{"one rare set", {{"Image5", 0}, {"Image100", 1}, {"Image10", 0}}},
                      Odds{"a rare set stands in for another", {{"Image5", 0}, {"Image100", 1}, {"ImageHand5", 1}}},
                      Odds{"a rare set and one default", {{"ImageShield5", 0}, {"Image100", 1}}},
                      Odds{"the whole prize table",
                           {{"Image5", 0},
                            {"Image10", 0},
                            {"Image50", 0},
                            {"Image100", 1},
                            {"ImageHand5", 0},
                            {"ImageShield5", 0},
                            {"ImageSpears5", 1}}}));

TEST_F(RouletteTest, ASingleRareSetBuiltInCodeStillEntersInsteadOfSearchingForever) {
  Roulette& roulette = Load(R"([{"template": "Image100"}])");
  // Loading refuses a lone Rare set, so the chance is changed afterwards. There is no other set to
  // stand in, and the draw has to return this one.
  roulette.items[0].chance = Roulette::Chance::Rare;  // what scene data may not do
  roulette.GenerateNewItem();
  ASSERT_EQ(StripItems().size(), 1u);
  EXPECT_EQ(StripItems()[0]->name(), "Image100(Clone)");
}

// --- items ---------------------------------------------------------------------

struct Heading {
  // The rotation turns the item's own left: at 180 degrees it points to +x and at 90 degrees to
  // -y.
  float degreesAboutZ;
  gloam::Vector3 moved;
};
void PrintTo(const Heading& h, std::ostream* os) { *os << h.degreesAboutZ << " degrees"; }

struct ItemMove : RouletteTest, ::testing::WithParamInterface<Heading> {};

TEST_P(ItemMove, MovesSpeedTimesHundredPerSecondToItsOwnLeft) {
  SceneObject& object = engine.CreateObject("Image5(Clone)");
  object.transform().SetEulerAngles({0, 0, GetParam().degreesAboutZ});
  auto* item = object.AddComponent<Item>();
  EXPECT_EQ(&item->cachedTransform(), &object.transform());
  // This frame runs at speed 0, so Start is out of the way before the frame that is measured.
  engine.Step(0.25f);  // Start, and a frame at rest
  EXPECT_EQ(object.transform().position(), (gloam::Vector3{0, 0, 0})) << "nothing moves at rest";
  Roulette::speed = 2;
  engine.Step(0.25f);  // 2 * 100 * 0.25 = 50 units
  const gloam::Vector3 p = object.transform().position();
  EXPECT_NEAR(p.x, GetParam().moved.x, 1e-3f);
  EXPECT_NEAR(p.y, GetParam().moved.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Roulette, ItemMove,
                         ::testing::Values(Heading{0, {-50, 0, 0}}, Heading{180, {50, 0, 0}},
                                           Heading{90, {0, -50, 0}}));

TEST_F(RouletteTest, AnItemAnswersRecycleItemsEventByGoingBackToThePool) {
  Load();
  const gloam::Template* t = engine.activeScene().FindTemplate("Image50");
  SceneObject* item = engine.pool().Spawn(*t, {0, 0, 0}, gloam::Quaternion::identity());  // in the window
  // Before this step the clone would not hear the event, so raising it any earlier would leave the
  // item on the strip.
  engine.Step(0.25f);  // the clone's first step subscribes it
  EXPECT_EQ(Roulette::RecycleItemsEvent.size(), 1u);
  Roulette::RecycleItemsEvent.Raise();
  EXPECT_FALSE(item->activeSelf());
  EXPECT_EQ(engine.pool().CountParked(*t), 1u);
  // Loading another scene destroys the parked clone too, and with it the subscription it kept
  // while parked.
  engine.LoadSceneFromText("empty.json", R"({"objects": []})");
  EXPECT_EQ(Roulette::RecycleItemsEvent.size(), 0u) << "destroyed clones unsubscribe";
  EXPECT_EQ(StartPoint::ItemExit.size(), 0u);
}

TEST_F(RouletteTest, AnItemRecycledWhileOnTheStartPointAlsoCountsAsLeavingIt) {
  Roulette& roulette = Load();
  roulette.GenerateNewItem();
  // The start point has to register the contact first; without this frame there would be no exit
  // when the item is recycled.
  engine.Step(0.25f);
  ASSERT_EQ(StripItems().size(), 1u);
  SceneObject* first = StripItems()[0];
  // No frame follows: the exit and the next item both happen inside Recycle. Code that recycles
  // strip items has to expect a new one to appear during the call.
  engine.pool().Recycle(first);
  ASSERT_EQ(StripItems().size(), 1u) << "its contact exit adds the next item";
  EXPECT_EQ(StripItems()[0]->transform().localPosition(), (gloam::Vector3{0, 0, 0}));
}

TEST_F(RouletteTest, TheEndPointRecyclesWhatReachesIt) {
  Load();
  const gloam::Template* t = engine.activeScene().FindTemplate("Image50");
  // At -380 the item covers -430 to -330 and overlaps the end shape. The speed is 0, so the
  // contact alone sends it back, not any movement.
  SceneObject* item = engine.pool().Spawn(*t, {-380, 0, 0}, gloam::Quaternion::identity());
  engine.Step(0.25f);
  EXPECT_FALSE(item->activeSelf());
  EXPECT_EQ(engine.pool().CountParked(*t), 1u);
}

// --- scene data ----------------------------------------------------------------

struct BadStrip {
  const char* what;
  std::string items;
  // A fragment of the roulette's fields, ending in a comma; empty leaves the reference out
  // altogether.
  std::string pointOfStart;
  std::string error;
};
void PrintTo(const BadStrip& b, std::ostream* os) { *os << b.what; }

class RouletteLoad : public ::testing::TestWithParam<BadStrip> {};

TEST_P(RouletteLoad, BrokenItemListsAreLoadErrors) {
  gloam::Engine engine{gloam::EngineOptions{}};
  try {
    engine.LoadSceneFromText("strip.json",
                             StripScene(GetParam().items, R"("maxSpeed": 6, "minTime": 3, )" + GetParam().pointOfStart));
    FAIL() << "loaded";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("strip.json"));
    // The message has to name the file, the path of the object and the fault, so that a broken
    // scene can be traced from the text alone.
    EXPECT_THAT(e.what(), HasSubstr("Panel/Window"));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
  }
}

// The first five rows break the list of sets and keep the start point; the last has a valid list
// and lacks only the start point, so each error has a single cause.
INSTANTIATE_TEST_SUITE_P(
    Roulette, RouletteLoad,
    ::testing::Values(
        BadStrip{"no sets", "[]", kStart, "at least one item set"},
        BadStrip{"a single rare set", R"([{"template": "Image100", "chance": 1}])", kStart, "a Rare set needs"},
        BadStrip{"an unknown chance", R"([{"template": "Image5", "chance": 2}])", kStart, "0 (Default) or 1 (Rare)"},
        BadStrip{"a set without a template", R"([{"chance": 0}, {"template": "Image5"}])", kStart,
                 "items[0]: needs a template"},
        BadStrip{"an unknown template", R"([{"template": "Image7"}])", kStart, "no template named 'Image7'"},
        BadStrip{"no start point", R"([{"template": "Image5"}])", "", "pointOfStart"}));

TEST(RouletteLoadOk, OneDefaultSetOrARareSetWithAnotherLoad) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_NO_THROW(engine.LoadSceneFromText("strip.json", StripScene(R"([{"template": "Image5"}])")));
  // The second load replaces the first scene in the same engine, so the checks below read the
  // two-set strip.
  EXPECT_NO_THROW(engine.LoadSceneFromText(
      "strip.json", StripScene(R"([{"template": "Image100", "chance": 1}, {"template": "Image5", "chance": 0}])")));
  auto* roulette = engine.Find("Panel/Window")->GetComponent<Roulette>();
  ASSERT_EQ(roulette->items.size(), 2u);
  EXPECT_EQ(roulette->items[0].chance, Roulette::Chance::Rare);
  // The template's name in the scene data has been resolved to the template object itself, and so
  // has the path of the start point.
  EXPECT_EQ(roulette->items[0].template_, engine.activeScene().FindTemplate("Image100"));
  EXPECT_EQ(roulette->maxSpeed, 6);
  EXPECT_EQ(roulette->minTime, 3);
  EXPECT_EQ(roulette->pointOfStart, engine.Find("Panel/Start"));
}

}  // namespace
