/*
 * Checks when routines resume, in what order, and what ends them. A component starts a coroutine,
 * which runs at once to its first wait; after the updates of a later frame the engine resumes
 * those that are due. Routines write to their runner's log with frame numbers, and pendingRoutines
 * shows whether any are left behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Time.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;

namespace {

// Notes when its frame goes away, so a test can see a routine ended where it stood.
struct Guard {
  // Points outside the coroutine frame, because the flag is read after that frame has gone.
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

class Runner : public gloam::Component {
public:
  std::vector<std::string> log;
  // Set by a Guard living in a routine of this runner; it turns true on a normal end as well as on
  // an early stop.
  bool frameGone = false;

  gloam::Routine WaitThenNote(float seconds) {
    Guard guard{&frameGone};
    log.push_back("begin");
    co_await gloam::WaitForSeconds{seconds};
    log.push_back("woke at frame " + std::to_string(gloam::Time::frameCount()));
  }
  gloam::Routine EveryFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      co_await gloam::NextFrame{};
      log.push_back("frame " + std::to_string(gloam::Time::frameCount()));
    }
  }
  gloam::Routine StopsItself() {
    Guard guard{&frameGone};
    co_await gloam::NextFrame{};
    // Called from inside the routine being stopped, so its frame cannot go away yet. The body runs
    // on to the next co_await and ends there.
    StopAllRoutines();
    log.push_back("after stop");  // still runs to the next wait
    co_await gloam::NextFrame{};
    log.push_back("never");
  }
  gloam::Routine Note(std::string name, float seconds) {
    co_await gloam::WaitForSeconds{seconds};
    log.push_back(name + " at frame " + std::to_string(gloam::Time::frameCount()));
  }
  gloam::Routine NoteNextFrame(std::string name) {
    co_await gloam::NextFrame{};
    log.push_back(name + " at frame " + std::to_string(gloam::Time::frameCount()));
  }
  // Takes a pointer because the victim is started later and its id is not known yet; it is read
  // only on waking.
  gloam::Routine StopsOnWake(gloam::RoutineId* victim) {
    co_await gloam::WaitForSeconds{0.1f};
    log.push_back("stopper");
    StopRoutine(*victim);
  }
  gloam::Routine Throws() {
    co_await gloam::NextFrame{};
    throw std::runtime_error("routine failure");
  }
  gloam::Routine ThrowsAtOnce() {
    log.push_back("inner throws");
    throw std::runtime_error("inner failure");
    // Not reached, but a function needs a co_ keyword in its body to be a coroutine; without it
    // the throw would happen in a plain call.
    co_return;
  }
  gloam::Routine EndsAtOnce() {
    log.push_back("inner ends");
    co_return;
  }
  // Starts a routine that ends (or throws) inside this one's step, then goes on.
  gloam::Routine StartsInner(bool throwing) {
    // The inner routine is finished before StartRoutine returns, so its log line comes ahead of
    // "outer goes on".
    StartRoutine(throwing ? ThrowsAtOnce() : EndsAtOnce());
    log.push_back("outer goes on");
    co_await gloam::NextFrame{};
    StartRoutine(throwing ? ThrowsAtOnce() : EndsAtOnce());
    log.push_back("outer woke");
    co_await gloam::NextFrame{};
    log.push_back("outer ends");
  }

protected:
  void Update() override { log.push_back("update"); }
};

struct RoutineTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
  Runner* runner = engine.CreateObject("R").AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitEndsOnTheFirstFrameWhoseGameTimeReachesItAfterAllUpdates) {
  engine.Step(0.25f);  // Start, first Update
  runner->log.clear();
  // Begun at game time 0.25, so the wait ends at 0.75. Frame 2 reaches 0.5 and frame 3 reaches
  // 0.75, where the wake comes after that frame's update.
  runner->StartRoutine(runner->WaitThenNote(0.5f));
  EXPECT_THAT(runner->log, ElementsAre("begin")) << "the body runs up to its first wait at once";
  engine.Step(0.25f);  // t = 0.5
  engine.Step(0.25f);  // t = 0.75: reached
  engine.Step(0.25f);
  EXPECT_THAT(runner->log, ElementsAre("begin", "update", "update", "woke at frame 3", "update"));
  EXPECT_EQ(engine.pendingRoutines(), 0u);
  EXPECT_TRUE(runner->frameGone);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsAWaitAndNextFrameStillResumes) {
  engine.Step(0.1f);
  runner->log.clear();
  // Game time stands at 0.1 from here, short of the 0.2 the wait needs, while waits for the next
  // frame go on frame by frame.
  engine.SetTimeScale(0);
  runner->StartRoutine(runner->WaitThenNote(0.1f));
  runner->StartRoutine(runner->EveryFrame(2));
  for (int i = 0; i < 5; ++i) engine.Step(0.1f);
  EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "woke at frame 4"), 0);
  EXPECT_THAT(std::vector<std::string>(runner->log.begin(), runner->log.begin() + 3),
              ElementsAre("begin", "update", "frame 2"));
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.0f);
  // Six steps of 0.1 so far; unscaled time counts the five held ones too.
  EXPECT_NEAR(engine.unscaledTime(), 0.6, 1e-6);

  engine.SetTimeScale(1);
  // The seventh frame moves game time to 0.2, which releases the wait.
  engine.Step(0.1f);
  EXPECT_EQ(runner->log.back(), "woke at frame 7");
}

TEST_F(RoutineTest, DeactivationEndsRoutinesWhereTheyStand) {
  runner->StartRoutine(runner->WaitThenNote(1.0f));
  // Destroys the coroutine frame inside the call, as the Guard shows, without waiting for a step.
  runner->gameObject().SetActive(false);
  EXPECT_TRUE(runner->frameGone);
  EXPECT_EQ(engine.pendingRoutines(), 0u);
  runner->gameObject().SetActive(true);
  // Runs past the 1 second wait: a routine ended by deactivation neither resumes nor starts over
  // when the object is active again.
  engine.RunFor(2.0f);
  EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "begin"), 1);
  EXPECT_TRUE(std::none_of(runner->log.begin(), runner->log.end(),
                           [](const std::string& s) { return s.starts_with("woke"); }));
}

TEST_F(RoutineTest, StopAndStopAllAndSelfStop) {
  const auto id = runner->StartRoutine(runner->EveryFrame(10));
  runner->StartRoutine(runner->EveryFrame(10));
  // Stops one of two identical routines by its id; the other must stay pending.
  runner->StopRoutine(id);
  EXPECT_EQ(engine.pendingRoutines(), 1u);
  runner->StopAllRoutines();
  EXPECT_EQ(engine.pendingRoutines(), 0u);

  // The two routines above had not passed their first wait and logged nothing, so the list below
  // belongs to this one. Frame 1 gives "update" and "after stop", frame 2 only "update".
  runner->StartRoutine(runner->StopsItself());
  engine.Step(0.1f);
  engine.Step(0.1f);
  EXPECT_THAT(runner->log, ElementsAre("update", "after stop", "update"));
  EXPECT_TRUE(runner->frameGone);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  runner->StartRoutine(runner->Throws());
  // Started after the failing routine and due in the same frame, so it shows that the rest of the
  // queue is still served.
  runner->StartRoutine(runner->EveryFrame(2));
  engine.Step(0.1f);
  engine.Step(0.1f);
  EXPECT_TRUE(engine.log().Contains("exception in a routine of"));
  EXPECT_TRUE(engine.log().Contains("routine failure"));
  EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "frame 2"), 1);
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

// A routine that ends inside another's step (started there) must not end the
// outer one, whether it returns or throws, at the outer's start or later.
TEST_F(RoutineTest, ARoutineEndingInsideAnothersStepLeavesTheOuterRunning) {
  for (const bool throwing : {false, true}) {
    SCOPED_TRACE(throwing ? "inner throws" : "inner returns");
    gloam::Engine fresh{gloam::EngineOptions{}};
    auto* outer = fresh.CreateObject("Outer").AddComponent<Runner>();
    outer->StartRoutine(outer->StartsInner(throwing));
    // The inner routine has ended already; the one left is the outer, at its first wait.
    EXPECT_EQ(fresh.pendingRoutines(), 1u);
    fresh.Step(0.1f);
    fresh.Step(0.1f);
    const std::string inner = throwing ? "inner throws" : "inner ends";
    // The first two entries come from StartRoutine, the next three from frame 1 and the last two
    // from frame 2.
    EXPECT_THAT(outer->log, ElementsAre(inner, "outer goes on", "update", inner, "outer woke", "update", "outer ends"));
    EXPECT_EQ(fresh.pendingRoutines(), 0u);
    EXPECT_EQ(fresh.log().Contains("inner failure"), throwing);
  }
}

// A free function, so its routine is tied to no component until a runner starts it. The counter
// must outlive the routine.
gloam::Routine CountFrames(int* counted, int frames) {
  for (int i = 0; i < frames; ++i) {
    co_await gloam::NextFrame{};
    ++*counted;
  }
}

// A routine made and not started may outlive its engine; the next engine of
// the thread must not hand its frame out again (ASan sees a reuse).
TEST(RoutineFrames, ARoutineHeldAcrossEnginesKeepsItsFrame) {
  // Declared before held, so they outlive the routine that points at them.
  int heldCounted = 0, othersCounted = 0;
  gloam::Routine held;
  {
    gloam::Engine first{gloam::EngineOptions{}};
    auto* runner = first.CreateObject("R").AddComponent<Runner>();
    // Asks for 100 frames and gets one, so it is still waiting when its engine goes away.
    runner->StartRoutine(CountFrames(&othersCounted, 100));
    held = CountFrames(&heldCounted, 3);
    first.Step(0.1f);
  }
  gloam::Engine second{gloam::EngineOptions{}};
  auto* runner = second.CreateObject("R").AddComponent<Runner>();
  // Removes the count made in the first engine, so that the total below is 50 routines times 2
  // frames.
  othersCounted = 0;
  // Many new frames are allocated while held is alive; if its memory were given to one of them,
  // the counts below would go wrong.
  for (int i = 0; i < 50; ++i) runner->StartRoutine(CountFrames(&othersCounted, 2));
  EXPECT_NE(runner->StartRoutine(std::move(held)), 0u) << "the held routine runs in the engine it is handed to";
  // The held routine needs three frames; the fourth shows that nothing runs beyond that.
  for (int i = 0; i < 4; ++i) second.Step(0.1f);
  EXPECT_EQ(heldCounted, 3);
  EXPECT_EQ(othersCounted, 100);
  EXPECT_EQ(second.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAndInactiveObjectsStartNone) {
  runner->StartRoutine(runner->WaitThenNote(5.0f));
  engine.Destroy(&runner->gameObject());
  EXPECT_TRUE(runner->frameGone);
  EXPECT_EQ(engine.pendingRoutines(), 0u);

  auto& off = engine.CreateObject("Off");
  auto* sleeper = off.AddComponent<Runner>();
  off.SetActive(false);
  // An id of 0 means nothing was started, so the caller has nothing to stop.
  EXPECT_EQ(sleeper->StartRoutine(sleeper->EveryFrame(1)), 0u);
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, DueRoutinesResumeInTheOrderTheirWaitsEndThoseEndingTogetherInStartOrder) {
  engine.Step(0.25f);
  runner->log.clear();
  runner->StartRoutine(runner->Note("late", 0.75f));    // ends at 1.0
  runner->StartRoutine(runner->Note("early", 0.25f));   // ends at 0.5
  runner->StartRoutine(runner->Note("middle", 0.5f));   // ends at 0.75
  runner->StartRoutine(runner->Note("early2", 0.25f));  // ends at 0.5, begun after "early"
  runner->StartRoutine(runner->NoteNextFrame("frame"));  // began at 0.25
  // Game time goes from 0.25 to 1.25, past the latest end at 1.0. The order follows the end times,
  // with the next-frame wait placed at 0.25, when it began.
  engine.Step(1.0f);  // all of them are due in one frame
  EXPECT_THAT(runner->log, ElementsAre("update", "frame at frame 2", "early at frame 2", "early2 at frame 2",
                                       "middle at frame 2", "late at frame 2"));
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, AWaitBegunInAFrameEndsInALaterFrameEvenWhenItsTimeHasCome) {
  class Zero : public gloam::Component {
  public:
    std::vector<std::uint64_t> woke;
    gloam::Routine Chain() {
      for (int i = 0; i < 3; ++i) {
        // The wait is over as soon as it begins. If that were enough to resume, all three passes
        // would run in one frame.
        co_await gloam::WaitForSeconds{0};
        woke.push_back(gloam::Time::frameCount());
      }
    }

  protected:
    void Update() override {
      // Starts one chain only; without the test each frame would add another.
      if (gloam::Time::frameCount() == 1) StartRoutine(Chain());
    }
  };
  auto* zero = engine.CreateObject("Z").AddComponent<Zero>();
  for (int i = 0; i < 5; ++i) engine.Step(0.1f);
  EXPECT_THAT(zero->woke, ElementsAre(2u, 3u, 4u)) << "begun in frame 1's Update, one step a frame";
}

// Far more wait lengths than the engine keeps queues for: the overflow keeps
// the same order and frames.
TEST_F(RoutineTest, ManyDifferentLengthsStillEndOnTheirOwnFramesInOrder) {
  // A step of 1/16 is exact in binary, so the sums have no rounding that could shift a wake by a
  // frame.
  engine.Step(0.0625f);
  runner->log.clear();
  // Started longest first, so start order is the reverse of the expected wake order. Length i
  // begins at 0.0625 and ends in frame i + 1: "1" in frame 2, "40" in frame 41.
  for (int i = 40; i >= 1; --i) runner->StartRoutine(runner->Note(std::to_string(i), 0.0625f * static_cast<float>(i)));
  std::vector<std::string> expected;
  for (int frame = 2; frame <= 41; ++frame) {
    engine.Step(0.0625f);
    expected.push_back("update");
    expected.push_back(std::to_string(frame - 1) + " at frame " + std::to_string(frame));
  }
  EXPECT_EQ(runner->log, expected);
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, ARoutineStoppedByAnEarlierOneOfTheSameFrameDoesNotResume) {
  engine.Step(0.1f);
  runner->log.clear();
  gloam::RoutineId victim = 0;
  runner->StartRoutine(runner->StopsOnWake(&victim));
  // Filled in after the stopper has started but before it wakes. All three waits end in frame 2,
  // so the victim is already due when it is stopped.
  victim = runner->StartRoutine(runner->Note("victim", 0.1f));
  runner->StartRoutine(runner->Note("bystander", 0.1f));
  engine.Step(0.1f);
  EXPECT_THAT(runner->log, ElementsAre("update", "stopper", "bystander at frame 2"));
  EXPECT_EQ(engine.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, ParkingAndReusingOwnersManyTimesKeepsOnlyTheLiveRoutines) {
  // Long waits stopped early leave marks behind; they must neither resume
  // nor pile up in what is pending.
  for (int life = 0; life < 200; ++life) {
    // The 200 frames cover about 20 seconds of game time, so this wait cannot end by itself.
    runner->StartRoutine(runner->WaitThenNote(3600.0f));
    runner->StartRoutine(runner->EveryFrame(1000));
    engine.Step(0.1f);
    runner->StopAllRoutines();
  }
  EXPECT_EQ(engine.pendingRoutines(), 0u);
  runner->log.clear();
  // Begun after 200 frames, so it wakes in frame 201, and the log has no entry from the stopped
  // routines.
  runner->StartRoutine(runner->Note("last", 0.1f));
  engine.Step(0.1f);
  EXPECT_THAT(runner->log, ElementsAre("update", "last at frame 201"));
}

}  // namespace
