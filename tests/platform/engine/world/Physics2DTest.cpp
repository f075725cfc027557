/*
 * Places 2D shapes in a fresh engine, steps it and compares the contact hooks heard with an
 * expected journal, line by line. The Recorder components write that journal, which belongs to the
 * fixture, and the helpers clear it before each measured frame or action. Order is part of what is
 * checked: the shapes' registration order decides which pair is told first and which side of a
 * pair hears first, so the order of the creation calls in a test matters. Separate parts check
 * repeatability from a seed, the overlap geometry and the loading of shape fields from scene text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/world/Collider2D.h>
#include <gloamrest/engine/world/Physics2D.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using gloam::BoxCollider2D;
using gloam::CircleCollider2D;
using gloam::Collider2D;
using gloam::SceneObject;
using gloam::Vector2;
using gloam::Vector3;

// Writes "<own object> <hook> <other object>" for each contact hook it hears.
class Recorder : public gloam::Component {
public:
  // Not owned. While it is null the hooks still run but write nothing.
  std::vector<std::string>* journal = nullptr;
  // Runs after the enter has been noted, so whatever it causes, such as an exit, appears later in
  // the journal.
  std::function<void(Collider2D&)> onEnter;
  // The throw is the last thing the enter hook does; the note and the callback have happened by
  // then.
  bool throwOnEnter = false;

protected:
  void OnTriggerEnter2D(Collider2D& other) override {
    Note("enter", other);
    if (onEnter) onEnter(other);
    if (throwOnEnter) throw std::runtime_error("enter failed");
  }
  void OnTriggerStay2D(Collider2D& other) override { Note("stay", other); }
  void OnTriggerExit2D(Collider2D& other) override { Note("exit", other); }

private:
  void Note(const char* hook, Collider2D& other) {
    if (journal) journal->push_back(gameObject().name() + " " + hook + " " + other.gameObject().name());
  }
};

struct Physics2DTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the engine, whose teardown still tells exits
  gloam::Engine engine{gloam::EngineOptions{}};

  // Points the new Recorder at the fixture's journal and hands it back, so that a test can also
  // set its callback or its throw flag.
  Recorder* Listen(SceneObject& object) {
    auto* r = object.AddComponent<Recorder>();
    r->journal = &journal;
    return r;
  }
  // The shape is registered during this call, so calling Box for A before B makes A the first side
  // of their pair. The default size of 1 by 1 gives edges 0.5 from the centre, which the positions
  // in the tests count on.
  SceneObject& Box(std::string name, Vector3 at, Vector2 size = {1, 1}, SceneObject* parent = nullptr) {
    SceneObject& o = engine.CreateObject(std::move(name), parent);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider2D>()->size = size;
    Listen(o);
    return o;
  }
  SceneObject& Circle(std::string name, Vector3 at, float radius) {
    SceneObject& o = engine.CreateObject(std::move(name));
    o.transform().SetPosition(at);
    o.AddComponent<CircleCollider2D>()->radius = radius;
    Listen(o);
    return o;
  }
  // Clearing first means the result holds the hooks of this one step only. It is a copy, so later
  // frames can't change it.
  std::vector<std::string> Frame() {
    journal.clear();
    engine.Step(0.1f);
    return journal;
  }
  // Runs no step: what it returns was told during the call to act itself. Tests use it to show
  // that an exit isn't held back until the next frame.
  std::vector<std::string> Now(const std::function<void()>& act) {
    journal.clear();
    act();
    return journal;
  }
};

TEST_F(Physics2DTest, AMovingShapeEntersStaysAndExitsAndBothObjectsHearIt) {
  Box("A", {0, 0, 0});
  SceneObject& b = Box("B", {-3, 0, 0});
  // This local type hides the fixture's Frame method, which is why the loop below has to call
  // this->Frame().
  struct Frame {
    float x;
    std::vector<std::string> heard;
  };
  // Both boxes are one unit wide, so they touch while the centres are at most 1 apart: x = -1 and
  // x = 1 count as contact, x = -2 and x = 2 don't.
  const std::vector<Frame> path{
      {-2, {}},
      {-1, {"A enter B", "B enter A"}},  // edges touch: that counts
      {0, {"A stay B", "B stay A"}},
      {1, {"A stay B", "B stay A"}},
      {2, {"A exit B", "B exit A"}},
      {3, {}},
  };
  for (const Frame& f : path) {
    b.transform().SetPosition({f.x, 0, 0});
    EXPECT_EQ(this->Frame(), f.heard) << "B at x = " << f.x;
  }
}

TEST_F(Physics2DTest, ContactsComeBeforeTheUpdatesOfTheFrame) {
  // Moves its object away in Update. The journal is shared with the recorders, so the place of
  // "update" among the hooks shows which came first.
  struct Mover : gloam::Component {
    std::vector<std::string>* journal = nullptr;
    void Update() override {
      journal->push_back("update");
      transform().SetPosition({5, 0, 0});  // leaves after the contacts were worked out
    }
  };
  Box("A", {0, 0, 0});
  SceneObject& b = Box("B", {0.5f, 0, 0});
  b.AddComponent<Mover>()->journal = &journal;
  EXPECT_THAT(Frame(), ElementsAre("A enter B", "B enter A", "update"));
  // B has been at x = 5 since the previous Update, but the exit is only told when this step works
  // out the contacts again.
  EXPECT_THAT(Frame(), ElementsAre("A exit B", "B exit A", "update"));
}

TEST_F(Physics2DTest, ExitsComeFirstThenEntersAndStaysInRegistrationOrderOfThePair) {
  Box("A", {0, 0, 0});
  SceneObject& b = Box("B", {0, 0, 0});
  Box("C", {10, 0, 0});
  Box("D", {0, 0, 0});
  // A, B and D overlap and C is far off, so the pairs come as A-B, A-D, B-D. Within each pair the
  // shape registered earlier hears first.
  EXPECT_THAT(Frame(), ElementsAre("A enter B", "B enter A", "A enter D", "D enter A", "B enter D", "D enter B"));
  b.transform().SetPosition({10, 0, 0});  // leaves A and D, meets C
  // Both exits precede the stay of A-D, although A-D registered before B-D. The new pair B-C comes
  // last because B registered after A.
  EXPECT_THAT(Frame(), ElementsAre("A exit B", "B exit A", "B exit D", "D exit B", "A stay D", "D stay A",
                                   "B enter C", "C enter B"));
}

TEST_F(Physics2DTest, ShapesOnTheSameObjectDoNotPair) {
  SceneObject& a = Box("A", {0, 0, 0});
  a.AddComponent<CircleCollider2D>();
  EXPECT_THAT(Frame(), IsEmpty());
  // Both shapes are registered, so the missing contact comes from their shared object and not from
  // a shape that was left out.
  EXPECT_EQ(engine.physics2D().shapeCount(), 2u);
  EXPECT_EQ(engine.physics2D().contactCount(), 0u);
}

TEST_F(Physics2DTest, DisablingAShapeEndsItsPairsAtOnceAndEnablingItEntersAgainNextFrame) {
  SceneObject& a = Box("A", {0, 0, 0});
  Box("B", {0, 0, 0});
  Frame();
  auto* shape = a.GetComponent<BoxCollider2D>();
  // The object stays active, so its own components hear the exit too.
  EXPECT_THAT(Now([&] { shape->SetEnabled(false); }), ElementsAre("A exit B", "B exit A"));
  // The exit was told when the shape was disabled, so the frame must not tell it a second time.
  EXPECT_THAT(Frame(), IsEmpty());
  shape->SetEnabled(true);
  EXPECT_THAT(Frame(), ElementsAre("B enter A", "A enter B")) << "the re-enabled shape now registers after B";
}

TEST_F(Physics2DTest, DeactivatingOrDestroyingAnObjectTellsOnlyTheOtherSide) {
  SceneObject& a = Box("A", {0, 0, 0});
  SceneObject& b = Box("B", {0, 0, 0});
  SceneObject& c = Box("C", {0, 0, 0});
  Frame();
  // Deactivating A also silences A's own Recorder, so only B and C report. This differs from
  // disabling just the shape, where both sides hear the exit.
  EXPECT_THAT(Now([&] { a.SetActive(false); }), ElementsAre("B exit A", "C exit A"));
  EXPECT_THAT(Frame(), ElementsAre("B stay C", "C stay B"));
  // The exit is told inside Destroy itself. A is inactive by now, so B is the only one left to
  // hear it.
  EXPECT_THAT(Now([&] { engine.Destroy(&c); }), ElementsAre("B exit C"));
  a.SetActive(true);
  // A registered again when it was activated and now stands after B, so B hears first. The pair
  // starts with an enter because its old contact had ended.
  EXPECT_THAT(Frame(), ElementsAre("B enter A", "A enter B"));
  EXPECT_EQ(engine.physics2D().contactCount(), 1u);
  EXPECT_TRUE(engine.physics2D().IsTouching(*a.GetComponent<Collider2D>(), *b.GetComponent<Collider2D>()));
}

TEST_F(Physics2DTest, ADeactivatedParentTakesItsChildrensShapesOut) {
  SceneObject& panel = engine.CreateObject("Panel");
  Box("Item", {0, 0, 0}, {1, 1}, &panel);
  Box("Window", {0, 0, 0});
  Frame();
  // Item's Recorder is inactive along with its parent, which leaves Window as the only listener.
  // Afterwards Window's shape is the only one registered.
  EXPECT_THAT(Now([&] { panel.SetActive(false); }), ElementsAre("Window exit Item"));
  EXPECT_EQ(engine.physics2D().shapeCount(), 1u);
}

TEST_F(Physics2DTest, RecycledClonesExitAndAReusedCloneEntersAfresh) {
  // The template adds no Recorder, so a clone never writes a line itself and the journal shows
  // only the other side.
  auto item = gloam::Template::FromFunction("Item", [](SceneObject& root) { root.AddComponent<BoxCollider2D>(); });
  Box("End", {0, 0, 0});
  SceneObject* clone = engine.pool().Spawn(*item, {0, 0, 0}, {});
  EXPECT_THAT(Frame(), ElementsAre("End enter Item(Clone)"));
  EXPECT_THAT(Now([&] { engine.pool().Recycle(clone); }), ElementsAre("End exit Item(Clone)"));
  EXPECT_THAT(Frame(), IsEmpty());
  SceneObject* again = engine.pool().Spawn(*item, {0.25f, 0, 0}, {});
  // The test needs the very same object back: a newly built clone would give an enter anyway and
  // prove nothing about old contacts being forgotten.
  ASSERT_EQ(again, clone);
  EXPECT_THAT(Frame(), ElementsAre("End enter Item(Clone)")) << "a fresh enter, not a stay";
}

TEST_F(Physics2DTest, AHookThatRecyclesTheOtherObjectVoidsItsLaterContactsOfTheFrame) {
  auto item = gloam::Template::FromFunction("Item", [](SceneObject& root) { root.AddComponent<BoxCollider2D>(); });
  SceneObject& end = Box("End", {0, 0, 0});
  Box("Window", {0, 0, 0});
  // This frame has to run before the callback is set, or the callback would also be called for
  // Window, which didn't come from the pool.
  Frame();  // End and Window meet
  // Like the strip's end point: whatever enters from now on goes back to the pool.
  end.GetComponent<Recorder>()->onEnter = [&](Collider2D& other) { engine.pool().Recycle(&other.gameObject()); };
  engine.pool().Spawn(*item, {0, 0, 0}, {});
  // Item enters End and is recycled there before its pair with Window is told:
  // End hears the contact end; Window hears neither an enter nor an exit.
  EXPECT_THAT(Frame(),
              ElementsAre("End stay Window", "Window stay End", "End enter Item(Clone)", "End exit Item(Clone)"));
  EXPECT_THAT(Frame(), ElementsAre("End stay Window", "Window stay End"));
}

TEST_F(Physics2DTest, InactiveComponentsHearNothing) {
  SceneObject& a = Box("A", {0, 0, 0});
  Box("B", {0, 0, 0});
  // Only the listener is disabled. A's shape stays registered, so the contact exists and B still
  // hears of it.
  a.GetComponent<Recorder>()->SetEnabled(false);
  EXPECT_THAT(Frame(), ElementsAre("B enter A"));
}

TEST_F(Physics2DTest, AnExceptionInAHookIsLoggedAndTheRestAreStillTold) {
  SceneObject& a = Box("A", {0, 0, 0});
  Box("B", {0, 0, 0});
  a.GetComponent<Recorder>()->throwOnEnter = true;
  // A's line is present because the Recorder notes the enter before it throws, and B's line shows
  // that the throw didn't stop the other side.
  EXPECT_THAT(Frame(), ElementsAre("A enter B", "B enter A"));
  EXPECT_TRUE(engine.log().Contains("OnTriggerEnter2D on 'A': enter failed"));
  // The failed hook doesn't undo the contact: the next frame tells a stay and not a second enter.
  EXPECT_THAT(Frame(), ElementsAre("A stay B", "B stay A"));
}

// The same moves give the same hooks in the same order, run after run.
std::vector<std::string> Script(std::uint32_t seed) {
  // Declared before the engine, so the engine is destroyed first and the recorders' pointers stay
  // valid until then.
  std::vector<std::string> journal;
  gloam::EngineOptions options;
  // The moves below are drawn from gloam::Random without passing a generator, so a repeat depends
  // on a new engine with the same seed starting the same sequence.
  options.seed = seed;
  gloam::Engine engine{std::move(options)};
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 6; ++i) {
    SceneObject& o = engine.CreateObject("O" + std::to_string(i));
    // Centres 0.75 apart make neighbours overlap from the start: a box reaches 0.5 and a circle
    // 0.6, together 1.1.
    o.transform().SetPosition({static_cast<float>(i) * 0.75f, 0, 0});
    if (i % 2) o.AddComponent<CircleCollider2D>()->radius = 0.6f;
    else o.AddComponent<BoxCollider2D>();
    o.AddComponent<Recorder>()->journal = &journal;
    objects.push_back(&o);
  }
  for (int frame = 0; frame < 40; ++frame) {
    for (SceneObject* o : objects) {
      Vector3 p = o->transform().position();
      p.x += static_cast<float>(gloam::Random::Range(-3, 4)) * 0.25f;
      o->transform().SetPosition(p);
    }
    // Object 2 is out for frames 10 to 19, which brings exits by deactivation and a changed
    // registration order into the compared run.
    if (frame == 10) objects[2]->SetActive(false);
    if (frame == 20) objects[2]->SetActive(true);
    engine.Step(1.0f / 60);
    // Marks the end of a frame, so a hook that slips into another frame changes the journal even
    // when the order of hooks stays the same.
    journal.push_back("--");
  }
  return journal;
}

TEST(Physics2DDeterminism, TheSameMovesGiveTheSameHooksInTheSameOrder) {
  const auto first = Script(7);
  EXPECT_EQ(first, Script(7));
  // Two runs without contacts would also be equal. Leaving out the 40 frame marks makes sure that
  // real hooks were compared.
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](const std::string& s) { return s != "--"; }), 40);
}

// One row of the overlap table: setUp places the shapes on two empty objects, and touching says
// whether one step must find a contact.
struct Shapes {
  const char* what;
  std::function<void(SceneObject& a, SceneObject& b)> setUp;
  bool touching;
};
// GoogleTest finds this by argument lookup and prints the row's description in place of the raw
// bytes of the struct.
void PrintTo(const Shapes& s, std::ostream* os) { *os << s.what; }

class Physics2DShapes : public ::testing::TestWithParam<Shapes> {};

TEST_P(Physics2DShapes, OverlapInTheWorldPlane) {
  gloam::Engine engine{gloam::EngineOptions{}};
  SceneObject& a = engine.CreateObject("A");
  SceneObject& b = engine.CreateObject("B");
  GetParam().setUp(a, b);
  engine.Step(0.1f);
  EXPECT_EQ(engine.physics2D().contactCount(), GetParam().touching ? 1u : 0u);
}

// Returns the new shape so that a row can go on to set its offset or size in the same expression.
template <class S>
S* Add(SceneObject& o, Vector3 at) {
  o.transform().SetPosition(at);
  return o.AddComponent<S>();
}

// Many rows sit near the limit so that a rough test would fail them. The circle at (0.9, 0.9) is
// about 0.57 from the box corner at (0.5, 0.5), further than its radius, though their bounding
// boxes overlap.
INSTANTIATE_TEST_SUITE_P(
    Physics2D, Physics2DShapes,
    ::testing::Values(
        Shapes{"boxes apart", [](auto& a, auto& b) { Add<BoxCollider2D>(a, {0, 0, 0}); Add<BoxCollider2D>(b, {1.01f, 0, 0}); }, false},
        Shapes{"boxes overlapping in y only is not enough",
               [](auto& a, auto& b) { Add<BoxCollider2D>(a, {0, 0, 0}); Add<BoxCollider2D>(b, {3, 0.2f, 0}); }, false},
        Shapes{"z is ignored", [](auto& a, auto& b) { Add<BoxCollider2D>(a, {0, 0, 0}); Add<BoxCollider2D>(b, {0, 0, 50}); }, true},
        Shapes{"the offset moves the shape",
               [](auto& a, auto& b) {
                 Add<BoxCollider2D>(a, {0, 0, 0});
                 // The centre lands at 3 - 2.5 = 0.5, well within reach of A; without the offset
                 // the boxes would be 3 apart.
                 Add<BoxCollider2D>(b, {3, 0, 0})->offset = {-2.5f, 0};
               },
               true},
        Shapes{"the world scale grows the box",
               [](auto& a, auto& b) {
                 Add<BoxCollider2D>(a, {0, 0, 0});
                 a.transform().SetLocalScale({4, 1, 1});
                 // A scale of 4 makes A reach x = 2 and B begins at 1.9. Unscaled, A would end at
                 // 0.5.
                 Add<BoxCollider2D>(b, {2.4f, 0, 0});
               },
               true},
        Shapes{"the scale applies to the offset too",
               [](auto& a, auto& b) {
                 Add<BoxCollider2D>(a, {0, 0, 0})->offset = {1, 0};
                 a.transform().SetLocalScale({3, 1, 1});  // offset lands at x = 3
                 // A is 3 wide around x = 3 and reaches 4.5, while B begins at 4. With an unscaled
                 // offset A would end at 2.5 and miss.
                 Add<BoxCollider2D>(b, {4.5f, 0, 0});
               },
               true},
        Shapes{"a box turned 45 degrees reaches further along x",
               [](auto& a, auto& b) {
                 Add<BoxCollider2D>(a, {0, 0, 0});
                 a.transform().SetEulerAngles({0, 0, 45});
                 Add<BoxCollider2D>(b, {1.15f, 0, 0});  // 0.707 + 0.5 > 1.15
               },
               true},
        Shapes{"a turned box misses what an unturned one would hit",
               [](auto& a, auto& b) {
                 // Unturned, the bar would reach x = 2 and cover B, which spans 1.7 to 1.9. Turned
                 // by 90 degrees it reaches only 0.1 along x.
                 Add<BoxCollider2D>(a, {0, 0, 0})->size = {4, 0.2f};
                 a.transform().SetEulerAngles({0, 0, 90});
                 Add<BoxCollider2D>(b, {1.8f, 0, 0})->size = {0.2f, 0.2f};
               },
               false},
        Shapes{"circles touching", [](auto& a, auto& b) { Add<CircleCollider2D>(a, {0, 0, 0}); Add<CircleCollider2D>(b, {0, 1, 0}); }, true},
        Shapes{"circles apart", [](auto& a, auto& b) { Add<CircleCollider2D>(a, {0, 0, 0}); Add<CircleCollider2D>(b, {0.8f, 0.8f, 0}); }, false},
        Shapes{"a circle near a box's corner misses it",
               [](auto& a, auto& b) { Add<BoxCollider2D>(a, {0, 0, 0}); Add<CircleCollider2D>(b, {0.9f, 0.9f, 0}); }, false},
        Shapes{"a circle beside a box's edge",
               [](auto& a, auto& b) { Add<CircleCollider2D>(a, {0.95f, 0.2f, 0}); Add<BoxCollider2D>(b, {0, 0, 0}); }, true},
        Shapes{"a circle's radius follows the larger scale",
               [](auto& a, auto& b) {
                 Add<CircleCollider2D>(a, {0, 0, 0});
                 a.transform().SetLocalScale({1, 3, 1});
                 // Taking a default radius of 0.5, the y scale of 3 gives 1.5, and 1.5 + 0.5
                 // exceeds the distance of 1.9. The x scale of 1 would leave the circles apart.
                 Add<CircleCollider2D>(b, {0, 1.9f, 0});
               },
               true}));

TEST(Physics2DSceneData, ShapesReadTheirFieldsAndRefuseNegativeSizes) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("shapes.json", R"({"objects": [
    {"name": "Box", "components": [{"type": "BoxCollider2D", "fields": {"offset": [1, 2], "size": [3, 4]}}]},
    {"name": "Ball", "components": [{"type": "CircleCollider2D", "fields": {"radius": 2.5}}]}]})");
  auto* box = engine.Find("Box")->GetComponent<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->offset, (Vector2{1, 2}));
  EXPECT_EQ(box->size, (Vector2{3, 4}));
  EXPECT_EQ(engine.Find("Ball")->GetComponent<CircleCollider2D>()->radius, 2.5f);

  // One negative component is enough to refuse the shape, and the refusal comes while loading,
  // before any step could use the size.
  EXPECT_THROW(engine.LoadSceneFromText("bad.json", R"({"objects": [
    {"name": "Box", "components": [{"type": "BoxCollider2D", "fields": {"size": [-1, 1]}}]}]})"),
               gloam::SceneLoadError);
  EXPECT_THROW(engine.LoadSceneFromText("bad.json", R"({"objects": [
    {"name": "Ball", "components": [{"type": "CircleCollider2D", "fields": {"radius": -1}}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
