/*
 * Checks how an event keeps and calls its callbacks: in subscription order, with duplicates
 * allowed, and with each raise walking the list as it stood when that raise began. The fixture
 * tests share the hub's process-wide DanceEvent and must leave it empty, while the larger tests
 * use local events and compare them with expected sequences or a plain vector. The last tests
 * raise the hub's events through their static functions, including the once-per-life rule for
 * death.
 */
#include <gloamrest/match/Event.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/match/EventManager.h>
#include "match/MatchFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using other::Callback;
using other::Event;
using other::EventManager;

namespace {

// Shared log of the fixture tests, emptied before each one.
std::vector<std::string> calls;

// A target whose methods log their own name and may change the list while it is being raised.
struct Listener {
  std::string name;
  Event* other = nullptr;  // what A (un)subscribes B on, during a raise
  Listener* peer = nullptr;

  void A() { calls.push_back(name + ".A"); }
  void B() { calls.push_back(name + ".B"); }
  void UnsubscribePeer() {
    calls.push_back(name + ".UnsubscribePeer");
    // Builds a new callback instead of keeping the subscribed one. Equality is by target and
    // method, so it still matches.
    other->Unsubscribe(Callback::Bind(peer, &Listener::B));
  }
  void SubscribePeer() {
    calls.push_back(name + ".SubscribePeer");
    other->Subscribe(Callback::Bind(peer, &Listener::B));
  }
  void UnsubscribeSelf() {
    calls.push_back(name + ".UnsubscribeSelf");
    other->Unsubscribe(Callback::Bind(this, &Listener::UnsubscribeSelf));
  }
};

void StaticCall() { calls.push_back("static"); }

// Base and derived targets for checking that a callback bound through a base method pointer still
// dispatches virtually.
struct Base {
  virtual ~Base() = default;
  virtual void Hook() { calls.push_back("Base.Hook"); }
};
struct Derived : Base {
  void Hook() override { calls.push_back("Derived.Hook"); }
};

// The hub's events are process-wide: each test leaves DanceEvent as it found it.
class EventList : public ::testing::Test {
protected:
  void SetUp() override {
    calls.clear();
    ASSERT_EQ(event.size(), 0u);
  }
  void TearDown() override {
    // Each Unsubscribe takes out at most one entry, so a pass removes one copy of each callback.
    // Four passes therefore clear up to four copies.
    for (int i = 0; i < 4 && event.size() > 0; ++i) Drain();
    EXPECT_EQ(event.size(), 0u);
  }
  // Covers only x, y and the static function. A test that subscribes anything else must remove it
  // itself, or the list keeps a pointer to a dead local.
  void Drain() {
    for (Listener* l : {&x, &y}) {
      for (auto m : {&Listener::A, &Listener::B, &Listener::UnsubscribePeer, &Listener::SubscribePeer,
                     &Listener::UnsubscribeSelf})
        event.Unsubscribe(Callback::Bind(l, m));
    }
    event.Unsubscribe(Callback::Static(&StaticCall));
  }
  void Raise() { EventManager::Dance(); }

  Event& event = EventManager::DanceEvent;
  // Takes the address of y before y is constructed, which is fine because the pointer is only
  // stored here.
  Listener x{"x", &EventManager::DanceEvent, &y};
  Listener y{"y", &EventManager::DanceEvent, &x};
};

TEST_F(EventList, CallsInSubscriptionOrderAndTwiceWhenSubscribedTwice) {
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  event.Subscribe(Callback::Bind(&y, &Listener::A));
  event.Subscribe(Callback::Static(&StaticCall));
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.A", "y.A", "static", "x.A"));
}

// From x, y, x the last x goes, leaving x, y. Removing the first match would give y, x, so the
// order tells the two apart.
TEST_F(EventList, UnsubscribeRemovesTheLaterOfTwoEqualEntries) {
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  event.Subscribe(Callback::Bind(&y, &Listener::A));
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  event.Unsubscribe(Callback::Bind(&x, &Listener::A));
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.A", "y.A")) << "the first x.A stays ahead of y.A";
  EXPECT_EQ(event.size(), 2u);
}

TEST_F(EventList, AFreshCallbackForTheSameTargetAndMethodUnsubscribes) {
  const Callback subscribed = Callback::Bind(&x, &Listener::A);
  event.Subscribe(subscribed);
  event.Subscribe(Callback::Static(&StaticCall));
  event.Unsubscribe(Callback::Bind(&x, &Listener::A));
  event.Unsubscribe(Callback::Static(&StaticCall));
  EXPECT_EQ(event.size(), 0u);
  Raise();
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(EventList, OnlySameTargetAndSameMethodAreEqual) {
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  event.Subscribe(Callback::Bind(&x, &Listener::B));
  event.Unsubscribe(Callback::Bind(&y, &Listener::A));  // other target
  event.Unsubscribe(Callback::Bind(&x, &Listener::UnsubscribePeer));  // other method
  event.Unsubscribe(Callback::Static(&StaticCall));  // not in the list
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.A", "x.B"));
}

TEST_F(EventList, ABaseMethodReachesTheOverrideAndMatchesItsOwnBinding) {
  Derived d;
  event.Subscribe(Callback::Bind(&d, &Base::Hook));
  Raise();
  // Must happen before d goes out of scope, since the shared event outlives it.
  event.Unsubscribe(Callback::Bind(&d, &Base::Hook));
  EXPECT_EQ(event.size(), 0u);
  EXPECT_THAT(calls, ElementsAre("Derived.Hook"));
}

TEST_F(EventList, UnsubscribingOthersDuringARaiseTakesEffectFromTheNextRaise) {
  event.Subscribe(Callback::Bind(&x, &Listener::UnsubscribePeer));  // removes y.B
  event.Subscribe(Callback::Bind(&y, &Listener::B));
  Raise();
  // y.B is removed before its turn but is still called, because this raise walks the list it began
  // with.
  EXPECT_THAT(calls, ElementsAre("x.UnsubscribePeer", "y.B"));
  calls.clear();
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.UnsubscribePeer"));
}

TEST_F(EventList, SubscribingDuringARaiseTakesEffectFromTheNextRaise) {
  event.Subscribe(Callback::Bind(&x, &Listener::SubscribePeer));  // adds y.B
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.SubscribePeer"));
  calls.clear();
  Raise();
  EXPECT_THAT(calls, ElementsAre("x.SubscribePeer", "y.B"));
  // One SubscribePeer and two y.B: each of the two raises added one, and the second addition has
  // not been heard yet.
  EXPECT_EQ(event.size(), 3u);
}

TEST_F(EventList, ACallbackMayUnsubscribeItselfWhileRunning) {
  event.Subscribe(Callback::Bind(&x, &Listener::UnsubscribeSelf));
  event.Subscribe(Callback::Bind(&y, &Listener::A));
  Raise();
  Raise();
  // y.A runs in the first raise even though the entry before it removed itself, so removal does
  // not shift the walk past a neighbour.
  EXPECT_THAT(calls, ElementsAre("x.UnsubscribeSelf", "y.A", "y.A"));
}

TEST_F(EventList, AnEmptiedListRaisesNobody) {
  Raise();  // never subscribed
  event.Subscribe(Callback::Bind(&x, &Listener::A));
  event.Unsubscribe(Callback::Bind(&x, &Listener::A));
  event.Unsubscribe(Callback::Bind(&x, &Listener::A));  // not there any more
  Raise();
  EXPECT_EQ(event.size(), 0u);
  EXPECT_THAT(calls, IsEmpty());
}

// Each raiser reaches its own event and no other.
// Large lists: removing most entries in the order they came (a scene
// unloading) keeps the others in order and each equal pair apart.
TEST(EventLists, ManyRemovalsKeepTheRestInOrderAndRemoveTheLaterOfEqualEntries) {
  struct Counter {
    std::vector<int>* heard;
    int id;
    void Hear() { heard->push_back(id); }
  };
  std::vector<int> heard;
  // Filled completely before any address is taken, because growth of the vector would move the
  // counters and leave the callbacks dangling.
  std::vector<Counter> counters;
  for (int i = 0; i < 300; ++i) counters.push_back({&heard, i});
  Event event;
  for (Counter& c : counters) event.Subscribe(Callback::Bind(&c, &Counter::Hear));
  event.Subscribe(Callback::Bind(&counters[7], &Counter::Hear));  // 7 twice: at 7 and at the end
  // Removes 270 of the 301 entries. The 30 ids ending in 7 stay, plus the second 7, which makes
  // 31.
  for (int i = 0; i < 300; ++i)
    if (i % 10 != 7) event.Unsubscribe(Callback::Bind(&counters[static_cast<std::size_t>(i)], &Counter::Hear));
  EXPECT_EQ(event.size(), 31u);
  event.Unsubscribe(Callback::Bind(&counters[7], &Counter::Hear));  // the later 7 goes
  event.Raise();
  std::vector<int> expected;
  for (int i = 7; i < 300; i += 10) expected.push_back(i);
  EXPECT_EQ(heard, expected);

  heard.clear();
  // Takes out the last remaining 7 and adds it again, so 7 moves from the front to the back and 17
  // becomes the first.
  event.Unsubscribe(Callback::Bind(&counters[7], &Counter::Hear));
  event.Subscribe(Callback::Bind(&counters[7], &Counter::Hear));
  event.Raise();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), 7) << "a new subscription goes to the end";
  EXPECT_EQ(heard.front(), 17);
}

// Random subscriptions and removals over many targets and two methods, with
// repeats, against a plain list that removes the last equal entry: every
// raise calls the same callbacks in the same order.
TEST(EventLists, RandomChangesMatchAPlainListThatRemovesTheLastEqualEntry) {
  struct Counter {
    std::vector<int>* heard;
    int id;
    void Hear() { heard->push_back(id); }
    // Maps id 0 to -1 and 5 to -6. A plain minus would make id 0 look the same for both methods.
    void HearTwice() { heard->push_back(-id - 1); }
  };
  std::vector<int> heard;
  std::vector<Counter> counters;
  for (int i = 0; i < 97; ++i) counters.push_back({&heard, i});
  const auto bind = [&](int target, bool twice) {
    return Callback::Bind(&counters[static_cast<std::size_t>(target)], twice ? &Counter::HearTwice : &Counter::Hear);
  };
  std::vector<int> model;  // what each raise should hear, in order
  Event event;
  // A fixed start value makes every run repeat the same sequence, so a reported step number can be
  // reproduced.
  std::uint64_t state = 12345;
  const auto next = [&state](std::uint64_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Uses the high bits, because the low bits of a generator that wraps at a power of two repeat
    // after short cycles.
    return (state >> 33) % bound;
  };
  for (int step = 0; step < 20000; ++step) {
    const int target = static_cast<int>(next(counters.size()));
    const bool twice = next(2) == 0;
    const int heardAs = twice ? -target - 1 : target;
    // Lean towards subscribing early and removing later, so the list grows and shrinks.
    const bool subscribe = next(100) < (step < 10000 ? 60u : 40u);
    if (subscribe) {
      event.Subscribe(bind(target, twice));
      model.push_back(heardAs);
    } else {
      event.Unsubscribe(bind(target, twice));
      // Searching from the back finds the last equal entry. A reverse iterator's base is one place
      // past its element, so next(last).base() is the forward iterator to the element itself. With
      // nothing found, neither list changes.
      if (const auto last = std::find(model.rbegin(), model.rend(), heardAs); last != model.rend())
        model.erase(std::next(last).base());
    }
    ASSERT_EQ(event.size(), model.size()) << "step " << step;
    // Sizes are compared at each step, but full order only every 997 steps, which gives 21 raises
    // over the run.
    if (step % 997 == 0) {
      heard.clear();
      event.Raise();
      ASSERT_EQ(heard, model) << "step " << step;
    }
  }
  heard.clear();
  event.Raise();
  EXPECT_EQ(heard, model);
}

// A raise inside a raise, each changing the list: each walks the list it began with.
TEST(EventLists, NestedRaisesEachWalkTheListAsTheirOwnRaiseBegan) {
  std::vector<std::string> heard;
  Event event;
  struct Nester {
    Event* event;
    std::vector<std::string>* heard;
    int depth = 0;
    void Outer() {
      heard->push_back("outer");
      // Only the first call nests. Without the guard the inner raise would call Outer again
      // without end.
      if (depth++ > 0) return;
      event->Subscribe(Callback::Bind(this, &Nester::Late));
      event->Raise();
      event->Unsubscribe(Callback::Bind(this, &Nester::Tail));
    }
    void Tail() { heard->push_back("tail"); }
    void Late() { heard->push_back("late"); }
  } n{&event, &heard};
  event.Subscribe(Callback::Bind(&n, &Nester::Outer));
  event.Subscribe(Callback::Bind(&n, &Nester::Tail));
  event.Raise();
  // The outer raise starts with Outer and Tail. Outer adds Late and raises again, giving outer,
  // tail, late. It then removes Tail, yet the outer walk still holds it and ends with tail.
  EXPECT_THAT(heard, ElementsAre("outer", "outer", "tail", "late", "tail"));
  heard.clear();
  event.Raise();
  EXPECT_THAT(heard, ElementsAre("outer", "late"));
}

TEST(EventRaisers, EachRaisesItsOwnEventOnly) {
  matchtest::ResetMatchStatics();
  matchtest::EventRecorder recorder;
  // Listening to every event means a raiser that also set off another one would log a second name.
  recorder.ListenToAll();
  for (const matchtest::NamedEvent& e : matchtest::AllEvents()) {
    SCOPED_TRACE(e.name);
    AI::PlayerController::isDead = false;  // lets Death through
    recorder.log.clear();
    e.raise();
    EXPECT_THAT(recorder.log, ElementsAre(e.name));
  }
}

TEST(EventRaisers, DeathRaisesOncePerLife) {
  matchtest::ResetMatchStatics();
  EventManager::Death();
  EXPECT_FALSE(AI::PlayerController::isDead) << "no subscribers: nothing is touched";

  matchtest::EventRecorder recorder;
  recorder.Listen(EventManager::DeathEvent, "Death", [] {
    EXPECT_TRUE(AI::PlayerController::isDead) << "set before the raise";
  });
  EventManager::Death();
  EventManager::Death();
  EventManager::Death();
  EXPECT_THAT(recorder.log, ElementsAre("Death"));
  EXPECT_TRUE(AI::PlayerController::isDead);

  // Clears the dead flag, which is what allows the next death to be raised.
  AI::PlayerController::Restore();
  EventManager::Death();
  EXPECT_THAT(recorder.log, ElementsAre("Death", "Death"));
}

}  // namespace
