// How listeners attach and hear: several at once, any callable, attached and
// detached inside a raise and inside a frame, one that throws, and engines on
// other threads that keep their own.
#include <stdexcept>
#include <thread>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Log.h>

#include "match/FactsFixture.h"
#include "match/MatchFactsRaise.h"

namespace factstest {
namespace {

using facts::Kind;

// A death raised the way the game raises it (guarded, once per life).
void KillThePlayer() {
  AI::PlayerController::Hp = 0;
  AI::PlayerController::isDead = false;
  other::EventManager::Death();
}

class Listeners : public ForestFacts {};

TEST_F(Listeners, SeveralHearEachFactInAttachOrderAndATypedOneOnlyItsOwn) {
  std::vector<std::string> heard;
  auto first = facts::Attach(engine, [&](const facts::Fact& f) { heard.push_back(std::string("1:") + facts::Name(f)); });
  auto deaths = facts::Attach(engine, [&](const facts::Died&) { heard.push_back("deaths only"); });
  struct Counter {
    std::vector<std::string>* heard;
    void operator()(const facts::Fact& f) const { heard->push_back(std::string("2:") + facts::Name(f)); }
  };
  auto second = facts::Attach(engine, Counter{&heard});
  engine.Press("Canvas/PauseButton");
  KillThePlayer();
  EXPECT_EQ(heard, (std::vector<std::string>{"1:MatchPaused", "2:MatchPaused", "1:Died", "deaths only", "2:Died"}));
}

TEST_F(Listeners, ADetachedOneHearsNothingMoreAndAnEmptyOrForeignAttachIsRefused) {
  int count = 0;
  auto a = facts::Attach(engine, [&](const facts::Fact&) { ++count; });
  EXPECT_TRUE(a.attached());
  engine.Press("Canvas/PauseButton");
  a.Detach();
  EXPECT_FALSE(a.attached());
  a.Detach();  // twice: nothing
  engine.Press("Canvas/PausePanel/ResumeButton");
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(facts::internal::Listening()) << "no listener left: the raise points skip at once";

  {
    auto scoped = facts::Attach(engine, [&](const facts::Fact&) { ++count; });
    facts::Attachment moved = std::move(scoped);
    EXPECT_FALSE(scoped.attached());
    engine.Press("Canvas/PauseButton");
  }  // the moved-to one detaches here
  engine.Press("Canvas/PausePanel/ResumeButton");
  EXPECT_EQ(count, 2);

  EXPECT_THROW((void)facts::AttachListener(engine, facts::Listener{}), std::invalid_argument);
  gloam::Engine inner{gloam::EngineOptions{}};  // now the current one of this thread
  EXPECT_THROW((void)facts::Attach(engine, [](const facts::Fact&) {}), std::logic_error);
}

TEST_F(Listeners, AttachedOrDetachedDuringARaise) {
  std::vector<std::string> heard;
  facts::Attachment late, victim, self;
  victim = facts::Attach(engine, [&](const facts::Fact&) { heard.push_back("victim"); });
  // Attached after the victim, it detaches it and itself, and attaches a new one.
  self = facts::Attach(engine, [&](const facts::Fact&) {
    heard.push_back("self");
    self.Detach();
    late = facts::Attach(engine, [&](const facts::Fact&) { heard.push_back("late"); });
  });
  auto after = facts::Attach(engine, [&](const facts::Fact&) {
    heard.push_back("after");
    victim.Detach();
  });
  engine.Press("Canvas/PauseButton");
  EXPECT_EQ(heard, (std::vector<std::string>{"victim", "self", "after"})) << "the late one waits for the next fact";
  heard.clear();
  engine.Press("Canvas/PausePanel/ResumeButton");
  EXPECT_EQ(heard, (std::vector<std::string>{"after", "late"})) << "the detached ones hear no more";
}

// A component that attaches a listener in one Update and detaches it in a
// later one, while the frame's zombies raise their facts around it.
class FrameListener : public gloam::Component {
public:
  int frames = 0;
  int heard = 0;
  facts::Attachment attachment;

protected:
  void Update() override {
    ++frames;
    if (frames == 1) attachment = facts::Attach(gameObject().engine(), [this](const facts::Fact&) { ++heard; });
    if (frames == 30) attachment.Detach();
  }
};

TEST_F(Listeners, AttachedAndDetachedInsideFrames) {
  gloam::SceneObject* z = Bring("ZombieUsual", {hands.x, 0, 12});
  auto* listener = engine.CreateObject("Listener").AddComponent<FrameListener>();
  FactLog log(engine);
  Put(z, {hands.x, 0, 2});  // bites every frame from now on
  engine.Step(dt);          // the listener's first frame: attached after the zombie's bite
  Run(1);
  ASSERT_GE(listener->frames, 30);
  const std::size_t hits = log.Of<facts::HitTaken>().size();
  EXPECT_GE(hits, 58u);
  EXPECT_EQ(listener->heard, 29) << "frames 2 to 30: each bite once";
  EXPECT_FALSE(listener->attachment.attached());
  EXPECT_FALSE(engine.log().Contains("exception")) << "nothing went wrong";
}

TEST_F(Listeners, AThrowingListenerIsLoggedAndTheMatchGoesOn) {
  std::vector<std::string> after;
  auto thrower = facts::Attach(engine, [](const facts::Killed&) { throw std::runtime_error("listener broke"); });
  auto witness = facts::Attach(engine, [&](const facts::Fact& f) { after.push_back(facts::Name(f)); });
  gloam::SceneObject* z = Bring("ZombieUsual", {hands.x, 0, 10});
  z->GetComponent<AI::Zombie>()->Down = true;
  Run(3.2);
  EXPECT_TRUE(engine.log().Contains("exception in the match-fact listener (Killed): listener broke"));
  EXPECT_EQ(after, (std::vector<std::string>{"Knocked", "Killed"})) << "the next listener still heard it";
  EXPECT_FALSE(z->activeSelf()) << "the death sequence went on to the recycle";
  // And the match after it.
  KillThePlayer();
  EXPECT_EQ(after.back(), "Died");
}

TEST(MatchFactsThreads, EnginesOnOtherThreadsKeepTheirOwnFactsAndAGoneEngineTakesItsListeners) {
  // Each thread's engine, its listener and its own death: no thread hears another's.
  constexpr int kThreads = 4;
  std::vector<int> deaths(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &deaths] {
      gloam::Engine engine{gloam::EngineOptions{}};
      engine.LoadScene("game");
      engine.Step(1.0f / 60);
      auto a = facts::Attach(engine, [&deaths, t](const facts::Died&) { ++deaths[t]; });
      for (int i = 0; i <= t; ++i) KillThePlayer();  // t + 1 deaths on thread t
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(deaths[t], t + 1) << "thread " << t;

  facts::Attachment outlived;
  int heard = 0;
  {
    gloam::Engine engine{gloam::EngineOptions{}};
    outlived = facts::Attach(engine, [&](const facts::Fact&) { ++heard; });
    EXPECT_TRUE(facts::internal::Listening());
  }
  EXPECT_FALSE(facts::internal::Listening()) << "the listeners went with the thread's engine";
  gloam::Engine next{gloam::EngineOptions{}};
  next.LoadScene("game");
  next.Step(1.0f / 60);
  KillThePlayer();
  EXPECT_EQ(heard, 0) << "a new engine starts with no listener";
  outlived.Detach();  // nothing left to detach: harmless
}

}  // namespace
}  // namespace factstest
