#include "match/Event.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "match/EventManager.h"
#include "match/MatchFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using other::Callback;
using other::Event;
using other::EventManager;

namespace {

std::vector<std::string> calls;

struct Listener {
  std::string name;
  Event* other = nullptr;  // what A (un)subscribes B on, during a raise
  Listener* peer = nullptr;

  void A() { calls.push_back(name + ".A"); }
  void B() { calls.push_back(name + ".B"); }
  void UnsubscribePeer() {
    calls.push_back(name + ".UnsubscribePeer");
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
    for (int i = 0; i < 4 && event.size() > 0; ++i) Drain();
    EXPECT_EQ(event.size(), 0u);
  }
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
  event.Unsubscribe(Callback::Bind(&d, &Base::Hook));
  EXPECT_EQ(event.size(), 0u);
  EXPECT_THAT(calls, ElementsAre("Derived.Hook"));
}

TEST_F(EventList, UnsubscribingOthersDuringARaiseTakesEffectFromTheNextRaise) {
  event.Subscribe(Callback::Bind(&x, &Listener::UnsubscribePeer));  // removes y.B
  event.Subscribe(Callback::Bind(&y, &Listener::B));
  Raise();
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
  EXPECT_EQ(event.size(), 3u);
}

TEST_F(EventList, ACallbackMayUnsubscribeItselfWhileRunning) {
  event.Subscribe(Callback::Bind(&x, &Listener::UnsubscribeSelf));
  event.Subscribe(Callback::Bind(&y, &Listener::A));
  Raise();
  Raise();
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
TEST(EventRaisers, EachRaisesItsOwnEventOnly) {
  matchtest::ResetMatchStatics();
  matchtest::EventRecorder recorder;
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

  AI::PlayerController::Restore();
  EventManager::Death();
  EXPECT_THAT(recorder.log, ElementsAre("Death", "Death"));
}

}  // namespace
