/*
 * Drives a real engine through its public calls and compares what probe components write to the
 * shared journal with the expected hook order. Object creation, activation, enabling and
 * destruction run their hooks inside the call itself, while Start and Update wait for Step, so the
 * tests alternate such calls with steps. Later tests cover failing hooks, transforms read through
 * a chain of parents, and lookups after a destroy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;
using probe::Journal;
using probe::Probe;

namespace {

// The journal is one static list for the whole process, so it is emptied before a test body runs;
// entries left by an earlier test would otherwise break the exact ElementsAre lists. The engine is
// a member, so a test starts with its own.
struct LifecycleTest : ::testing::Test {
  void SetUp() override { Journal().clear(); }
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(LifecycleTest, HooksRunInOrderAndEnableComesBeforeStartOnFirstActivation) {
  auto& object = engine.CreateObject("A");
  auto* p = object.AddComponent<Probe>();
  p->label = "a";  // set after Awake/OnEnable ran with the default label
  EXPECT_THAT(Journal(), ElementsAre("probe.Awake", "probe.OnEnable"));
  Journal().clear();

  // Start runs in the first Step, ahead of that frame's Update, and uses the label set meanwhile.
  // Update writes nothing to the journal; the updates counter shows it ran.
  engine.Step(0.1f);
  EXPECT_THAT(Journal(), ElementsAre("a.Start"));
  EXPECT_EQ(p->updates, 1);

  object.SetActive(false);
  engine.Step(0.1f);
  // Reactivation brings OnEnable back but no second Start, which is why the list below holds a
  // single a.Start. Updates go from 1 to 2 because the frame stepped while inactive is not
  // counted.
  object.SetActive(true);
  engine.Step(0.1f);
  EXPECT_THAT(Journal(), ElementsAre("a.Start", "a.OnDisable", "a.OnEnable"));
  EXPECT_EQ(p->updates, 2) << "no Update while inactive";

  // Both closing hooks run inside Destroy, before the next Step. The object and its probe are
  // still read afterwards, so their memory has to outlast the call and the frame that follows.
  engine.Destroy(&object);
  EXPECT_THAT(Journal(), ElementsAre("a.Start", "a.OnDisable", "a.OnEnable", "a.OnDisable", "a.OnDestroy"));
  engine.Step(0.1f);
  EXPECT_EQ(p->updates, 2);
  EXPECT_TRUE(object.isDestroyed());
  EXPECT_EQ(engine.Find("A"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndDisabledComponentWaitsForEnable) {
  // Labels from the scene text are in place before Awake, so the entries read "o." and "s." from
  // the start, unlike a label assigned after AddComponent.
  engine.LoadSceneFromText("t.json", R"({"objects": [
      {"name": "Sleeper", "active": false, "components": [{"type": "test::Probe", "fields": {"label": "s"}}]},
      {"name": "Off", "components": [{"type": "test::Probe", "enabled": false, "fields": {"label": "o"}}]}]})");
  EXPECT_THAT(Journal(), ElementsAre("o.Awake")) << "an inactive object is not woken; a disabled component is";

  // Neither probe gets Start in this frame: Sleeper's object is inactive and Off's component is
  // disabled. The journal is therefore unchanged until SetActive wakes Sleeper.
  engine.Step(0.1f);
  engine.Find("Sleeper")->SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("o.Awake", "s.Awake", "s.OnEnable"));
  engine.Step(0.1f);
  EXPECT_THAT(Journal(), ElementsAre("o.Awake", "s.Awake", "s.OnEnable", "s.Start"));

  Journal().clear();
  auto* off = engine.Find("Off")->GetComponent<Probe>();
  // Awake already ran at load, so enabling adds only OnEnable at once, and the Start held back
  // until now follows in the next Step.
  off->SetEnabled(true);
  engine.Step(0.1f);
  EXPECT_THAT(Journal(), ElementsAre("o.OnEnable", "o.Start"));
  EXPECT_EQ(off->updates, 1);
}

TEST_F(LifecycleTest, ChildFollowsParentActivation) {
  auto& parent = engine.CreateObject("P");
  auto& child = engine.CreateObject("C", &parent);
  // AddComponent has run Awake and OnEnable before the label is assigned, so those two entries
  // carry "probe" and the later ones "c".
  child.AddComponent<Probe>()->label = "c";
  // The child keeps its own active flag and only its state in the hierarchy changes; its component
  // still gets OnDisable and OnEnable as the parent goes off and on.
  parent.SetActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("probe.Awake", "probe.OnEnable", "c.OnDisable", "c.OnEnable"));
  EXPECT_EQ(parent.FindChild("C"), &child);
  EXPECT_EQ(engine.Find("P/C"), &child);
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
  for (const char* name : {"first", "second", "third"}) {
    auto* p = engine.CreateObject(name).AddComponent<Probe>();
    p->label = name;
  }
  engine.Step(0.1f);
  // Drops the three Start entries and the early hooks, so that the list below covers just the
  // removal of "second" and the arrival of "fourth".
  Journal().clear();
  engine.Destroy(engine.Find("second"));
  engine.CreateObject("fourth").AddComponent<Probe>()->label = "fourth";
  engine.Step(0.1f);
  EXPECT_THAT(Journal(), ElementsAre("second.OnDisable", "second.OnDestroy", "probe.Awake", "probe.OnEnable",
                                     "fourth.Start"));
  // "first" ran in both frames and has 2 updates; "fourth" came between them and has 1.
  EXPECT_EQ(engine.Find("first")->GetComponent<Probe>()->updates, 2);
  EXPECT_EQ(engine.Find("fourth")->GetComponent<Probe>()->updates, 1);
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedWithTypeAndPathAndTheFrameGoesOn) {
  auto& parent = engine.CreateObject("Arena");
  // Created before "Good", so its exception comes first in the frame and would cost "Good" its
  // update if it stopped the loop.
  auto* bad = engine.CreateObject("Bad", &parent).AddComponent<Probe>();
  auto* good = engine.CreateObject("Good").AddComponent<Probe>();
  bad->throwInUpdate = true;
  engine.Step(0.1f);
  engine.Step(0.1f);
  EXPECT_EQ(good->updates, 2);
  // The probe counts before it throws, so 2 shows that a failing component is called again in the
  // next frame and not switched off.
  EXPECT_EQ(bad->updates, 2);
  // The message joins the registered type name, the hook and the object's path from its root, here
  // Arena/Bad.
  EXPECT_TRUE(engine.log().Contains("exception in test::Probe.Update on 'Arena/Bad': probe failure"));
}

TEST_F(LifecycleTest, PauseAndQuitNoticesReachLiveComponents) {
  engine.CreateObject("A").AddComponent<Probe>()->label = "a";
  auto& hidden = engine.CreateObject("H");
  hidden.AddComponent<Probe>()->label = "h";
  // Turned off before the notices are sent; the final list has no "h." entry, so an inactive
  // object's component gets none of them.
  hidden.SetActive(false);
  Journal().clear();
  engine.Pause(true);
  engine.Pause(false);
  engine.Quit();
  engine.Quit();  // delivered once
  EXPECT_THAT(Journal(), ElementsAre("a.Pause", "a.Resume", "a.Quit"));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(LifecycleTest, TransformComposesWithParentAndTranslatesAlongOwnAxes) {
  auto& parent = engine.CreateObject("P");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});  // local +z now points along world +x
  auto& child = engine.CreateObject("C", &parent);
  // The parent stands at x = 10 and its turn carries local (0, 0, 2) to world (2, 0, 0), which
  // gives x = 12 and z = 0.
  child.transform().SetLocalPosition({0, 0, 2});
  const auto p = child.transform().position();
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);

  child.transform().Translate({1, 0, 0});  // own right is world -z
  const auto q = child.transform().position();
  EXPECT_NEAR(q.x, 12, 1e-4);
  EXPECT_NEAR(q.z, -1, 1e-4);

  // The child never had a turn of its own; the 90 degrees it took from the parent must become its
  // own when it is detached, or its world rotation would jump.
  child.SetParent(nullptr);  // world position stays
  EXPECT_NEAR(child.transform().position().x, 12, 1e-4);
  EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);
}

// Failures in a row, and a component without an Update between them: the
// loop goes on after each failing one, in creation order, on every frame.
TEST_F(LifecycleTest, EachFailingUpdateIsLoggedAndTheOnesAfterItStillRun) {
  class Quiet : public gloam::Component {};  // no Update of its own
  // Writes its name to a list shared by the test on each Update, which makes the order between
  // objects visible; the probes only count.
  class Counter : public gloam::Component {
  public:
    std::vector<std::string>* order = nullptr;
    std::string name;

  protected:
    void Update() override { order->push_back(name); }
  };
  std::vector<std::string> order;
  // The pointer and name are set after AddComponent. That is early enough because Update, which
  // dereferences order, first runs in a Step.
  auto add = [&](const char* name) {
    auto* c = engine.CreateObject(name).AddComponent<Counter>();
    c->order = &order;
    c->name = name;
  };
  add("a");
  engine.CreateObject("Bad1").AddComponent<Probe>()->throwInUpdate = true;
  engine.CreateObject("Quiet").AddComponent<Quiet>();
  add("b");
  engine.CreateObject("Bad2").AddComponent<Probe>()->throwInUpdate = true;
  add("c");
  for (int i = 0; i < 3; ++i) engine.Step(0.1f);
  // Three frames of a, b, c give nine entries. A lost or reordered update after Bad1, Quiet or
  // Bad2 would change the list.
  EXPECT_THAT(order, ElementsAre("a", "b", "c", "a", "b", "c", "a", "b", "c"));
  EXPECT_EQ(engine.Find("Bad1")->GetComponent<Probe>()->updates, 3);
  EXPECT_EQ(engine.Find("Bad2")->GetComponent<Probe>()->updates, 3);
  EXPECT_TRUE(engine.log().Contains("exception in test::Probe.Update on 'Bad2': probe failure"));
}

TEST_F(LifecycleTest, ADisabledComponentSkipsItsUpdatesAndResumesThemWhenEnabledAgain) {
  auto* p = engine.CreateObject("P").AddComponent<Probe>();
  engine.Step(0.1f);
  p->SetEnabled(false);
  engine.Step(0.1f);
  // The object was active all along; what holds the updates back is the component's own flag, set
  // again on the next line. Frames one and three count, the second does not, hence 2.
  p->gameObject().SetActive(true);
  p->SetEnabled(true);
  engine.Step(0.1f);
  EXPECT_EQ(p->updates, 2);
}

// World values are kept between reads: each change above an object must
// reach it, however deep, and a new parent too.
TEST_F(LifecycleTest, WorldValuesFollowEveryChangeAboveThem) {
  auto& root = engine.CreateObject("Root");
  auto& middle = engine.CreateObject("Middle", &root);
  auto& leaf = engine.CreateObject("Leaf", &middle);
  middle.transform().SetLocalPosition({0, 0, 1});
  leaf.transform().SetLocalPosition({0, 0, 1});
  // Two local steps of 1 along z add up to 2. Without this read there would be no kept value that
  // the changes below could leave stale.
  EXPECT_NEAR(leaf.transform().position().z, 2, 1e-5);  // read: the values are now kept

  root.transform().SetPosition({5, 0, 0});
  EXPECT_NEAR(leaf.transform().position().x, 5, 1e-5) << "the root moved";
  root.transform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(leaf.transform().position().x, 7, 1e-4) << "the root turned: local +z is world +x";
  EXPECT_NEAR(leaf.transform().rotation().eulerAngles().y, 90, 1e-3);
  // The offset of 2 from the root doubles to 4, so x is 5 + 4 = 9.
  root.transform().SetLocalScale({2, 2, 2});
  EXPECT_NEAR(leaf.transform().position().x, 9, 1e-4) << "the root grew";
  EXPECT_NEAR(leaf.transform().lossyScale().x, 2, 1e-5);

  // The middle stays at x = 5 + 2 = 7. Its turn cancels the root's, so the leaf's scaled offset of
  // 2 points along world +z again.
  middle.transform().Rotate({0, -90, 0});
  EXPECT_NEAR(leaf.transform().position().x, 7, 1e-4) << "the middle turned back";
  EXPECT_NEAR(leaf.transform().position().z, 2, 1e-4);

  auto& other = engine.CreateObject("Other");
  other.transform().SetPosition({0, 10, 0});
  // With false the local values stay and the world ones change. The middle lands at (0, 10, 1) and
  // its own -90 degrees sends the leaf's local +z to world -x, giving (-1, 10, 1).
  middle.SetParent(&other, false);
  EXPECT_NEAR(leaf.transform().position().y, 10, 1e-5) << "a new parent, local values kept";
  EXPECT_NEAR(leaf.transform().position().x, -1, 1e-4) << "the middle's own turn, no longer undone above it";
  EXPECT_NEAR(leaf.transform().position().z, 1, 1e-4);
  middle.SetParent(nullptr, false);
  EXPECT_NEAR(leaf.transform().position().y, 0, 1e-5) << "back to the roots";
}

// A component destroyed on its own stays in its object's list until the scene
// goes (so that held pointers stay readable); the typed lookups pass over it,
// as the lookup by type name does.
TEST_F(LifecycleTest, ALookupPassesOverAComponentDestroyedOnItsOwn) {
  auto& object = engine.CreateObject("Two");
  auto* first = object.AddComponent<Probe>();
  auto* second = object.AddComponent<Probe>();
  // Destroys the component that a lookup would meet first, so GetComponent has to go on to the
  // second instead of stopping there.
  engine.Destroy(first);
  EXPECT_EQ(object.GetComponent<Probe>(), second);
  EXPECT_THAT(object.GetComponents<Probe>(), ElementsAre(second));
  engine.Destroy(second);
  EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(object.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(object.components().size(), 2u) << "still readable through held pointers";
  EXPECT_FALSE(first->isActiveAndEnabled());
}

// A frame inside a frame would compact the lists the outer one walks; the
// call is refused, and the hook's failure is logged like any other.
TEST_F(LifecycleTest, StepCalledInsideAFrameIsRefusedAndLogged) {
  struct Stepper : gloam::Component {
    // The inner Step fails inside this hook, so the failure ends up in the log as that of an
    // Update.
    void Update() override { gameObject().engine().Step(0.1f); }
  };
  engine.CreateObject("Stepper").AddComponent<Stepper>();
  auto* after = engine.CreateObject("After").AddComponent<Probe>();
  engine.Step(0.1f);
  // The refused call must not count as a frame, and the mark for being in a frame must be gone
  // once the outer Step returns.
  EXPECT_EQ(engine.frameCount(), 1u);
  EXPECT_EQ(after->updates, 1) << "the frame goes on";
  EXPECT_TRUE(engine.log().Contains("Engine::Step called inside a frame"));
  EXPECT_FALSE(engine.inFrame());
}

}  // namespace
