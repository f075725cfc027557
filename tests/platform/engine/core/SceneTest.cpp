/*
 * Drives scene loading through a real engine. The fixture writes a JSON build list and scene files
 * into a temporary directory and builds an Engine over it; the tests then load scenes, step frames
 * and look at which objects live. Probe components write their callbacks into one shared Journal,
 * so the order of teardown and start-up is checked as a list of strings. Failed loads are checked
 * by the text of SceneLoadError and by the old scene still standing. The last test leaves the
 * fixture and loads the engine's built-in scenes.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/ui/Button.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using probe::Journal;
using probe::Probe;

namespace {

// Statics outlive scenes: a component that counts its wakes in one.
struct Counter : gloam::Component {
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};

// Loads another scene from inside its Update, as a menu button would.
struct Loader : gloam::Component {
  // A build index: in the fixture's build list 1 is "second".
  int target = 1;
  void Update() override { gloam::SceneManager::LoadScene(target); }
};

class SceneTest : public ::testing::Test {
protected:
  // The files are written before the Engine is made, so the build list is in place whenever the
  // engine reads it. Each scene holds one Probe, whose label prefixes its journal entries, as in
  // "one.Awake".
  void SetUp() override {
    Journal().clear();
    // The test's name is part of the path, so tests running side by side in separate processes do
    // not write over each other's scenes.
    dir = std::filesystem::temp_directory_path() /
          ("gloam-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    Write("build.json", R"({"scenes": [{"name": "first", "file": "first.json"}, {"name": "second", "file": "second.json"}]})");
    Write("first.json", R"({"objects": [{"name": "One", "components": [{"type": "test::Probe", "fields": {"label": "one"}}]}]})");
    Write("second.json", R"({"objects": [{"name": "Two", "components": [{"type": "test::Probe", "fields": {"label": "two"}}]}]})");
    gloam::EngineOptions options;
    options.sceneDir = dir;
    engine = std::make_unique<gloam::Engine>(std::move(options));
  }
  // The engine goes first, so nothing that may still use the directory outlives it.
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary: it is flushed and closed at the end of the statement, so a load on
  // the next line reads the whole text. An existing file is replaced, which is how tests change a
  // scene between loads. Parent directories are not created here.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  std::filesystem::path dir;
  std::unique_ptr<gloam::Engine> engine;
};

// Indices follow the order of the build list. Asking for the index of an unknown name gives -1,
// while loading an unknown index or name throws.
TEST_F(SceneTest, BuildListGivesIndicesAndNames) {
  EXPECT_EQ(engine->sceneCount(), 2);
  EXPECT_EQ(engine->SceneName(1), "second");
  EXPECT_EQ(engine->SceneIndex("first"), 0);
  EXPECT_EQ(engine->SceneIndex("First"), -1) << "names compare exactly";
  EXPECT_THROW(engine->LoadScene(7), gloam::SceneLoadError);
  EXPECT_THROW(engine->LoadScene("third"), gloam::SceneLoadError);
}

TEST_F(SceneTest, LoadDestroysTheOldComponentsAndKeepsStatics) {
  engine->LoadScene("first");
  engine->CreateObject("Extra").AddComponent<Counter>();
  engine->Step(0.1f);
  EXPECT_EQ(engine->activeScene().name(), "first");
  engine->LoadScene(1);
  // Outside a frame the load is done when LoadScene returns: the old scene is disabled and
  // destroyed before the new one wakes. "one.Start" comes from the single Step; "two.Start" is
  // absent because no frame has run since the load.
  EXPECT_THAT(Journal(), ElementsAre("one.Awake", "one.OnEnable", "one.Start", "one.OnDisable", "one.OnDestroy",
                                     "two.Awake", "two.OnEnable"));
  EXPECT_EQ(engine->Find("One"), nullptr);
  EXPECT_EQ(engine->Find("Extra"), nullptr);
  EXPECT_NE(engine->Find("Two"), nullptr);
  EXPECT_EQ(engine->activeScene().buildIndex(), 1);
  EXPECT_EQ(Counter::awakes, 1);
}

// Loader asks for scene 1 from its own Update, while the object it sits on is still in use. The
// swap is complete by the time Step returns.
TEST_F(SceneTest, ALoadAskedForInsideAFrameHappensAtItsEnd) {
  engine->LoadScene("first");
  engine->CreateObject("L").AddComponent<Loader>();
  engine->Step(0.1f);
  EXPECT_EQ(engine->activeScene().name(), "second");
  EXPECT_NE(engine->Find("Two"), nullptr);
}

// Loading from text replaces the scene at once, which inside a frame would
// free the component that asked: refused there, and the scene stays.
TEST_F(SceneTest, LoadingFromTextInsideAFrameIsRefusedAndTheSceneStays) {
  struct TextLoader : gloam::Component {
    void Update() override { gameObject().engine().LoadSceneFromText("x.json", R"({"objects": []})"); }
  };
  engine->LoadScene("first");
  engine->CreateObject("L").AddComponent<TextLoader>();
  engine->Step(0.1f);
  EXPECT_EQ(engine->activeScene().name(), "first");
  EXPECT_NE(engine->Find("One"), nullptr);
  // The refusal ends up in the log; it does not come out of Step as an exception.
  EXPECT_TRUE(engine->log().Contains("Engine::LoadSceneFromText called inside a frame"));
}

TEST_F(SceneTest, APressThatLoadsASceneLoadsItAfterTheButtonsCalls) {
  // Replaces the scene after the engine was built, which works because scene files are read when
  // they are loaded. The two onClick calls reach the Probe on the same object.
  Write("first.json", R"({"objects": [{"name": "Exit", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Exit", "component": "test::Probe", "method": "Ping"},
      {"target": "Exit", "component": "test::Probe", "method": "Say", "argument": "after"}]}},
      {"type": "test::Probe", "fields": {"label": "exit"}}]}]})");
  engine->LoadScene("first");
  // Disabled, so no frame runs its Update by itself; only the click listener below calls it, and
  // the load can come from nowhere but the press.
  engine->CreateObject("Loader").AddComponent<Loader>()->SetEnabled(false);
  auto* loader = engine->Find("Loader")->GetComponent<Loader>();
  engine->Find("Exit")->GetComponent<gloam::ui::Button>()->onClick.AddListener([&] { loader->Update(); });
  // Drops the entries from loading "first", so the list below starts with the press.
  Journal().clear();
  EXPECT_TRUE(engine->Press("Exit"));
  // Both button calls are journalled before the first teardown entry, although the listener asked
  // for the load during the press. Carrying it out at once would have destroyed the button in the
  // middle of its own calls.
  EXPECT_THAT(Journal(), ElementsAre("exit.Ping", "exit.Say after", "exit.OnDisable", "exit.OnDestroy", "two.Awake",
                                     "two.OnEnable"));
  EXPECT_EQ(engine->activeScene().name(), "second");
  EXPECT_FALSE(engine->inFrame());
}

TEST_F(SceneTest, BackgroundLoadTakesOverOnALaterFrame) {
  engine->LoadScene("first");
  // Only asks for the load: the old scene stays active and isLoading holds until the next Step
  // swaps the scenes.
  auto op = engine->LoadSceneAsync(1);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine->activeScene().name(), "first");
  EXPECT_TRUE(engine->isLoading());
  engine->Step(0.1f);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine->activeScene().name(), "second");
  EXPECT_FALSE(engine->isLoading());

  // Unlike LoadScene, a bad index does not throw here; the operation comes back already done and
  // marked as failed.
  auto bad = engine->LoadSceneAsync(9);
  EXPECT_TRUE(bad->isDone());
  EXPECT_TRUE(bad->failed());
}

TEST_F(SceneTest, SharedInstanceAndPersistentObjectsSurviveLoads) {
  engine->LoadScene("first");
  auto& shared = engine->Shared<Counter>();
  EXPECT_EQ(&engine->Shared<Counter>(), &shared) << "made once, on demand";
  auto& keeper = engine->CreateObject("Keeper");
  keeper.AddComponent<Probe>()->label = "keeper";
  engine->DontDestroyOnLoad(&keeper);
  engine->LoadScene("second");
  EXPECT_EQ(&engine->Shared<Counter>(), &shared);
  // Compares addresses: the very same object must be found in the new scene, not a copy of it.
  EXPECT_EQ(engine->Find("Keeper"), &keeper);
  EXPECT_FALSE(keeper.isDestroyed());
}

TEST_F(SceneTest, BadSceneFileNamesItselfAndLeavesTheSceneAsItWas) {
  engine->LoadScene("first");
  // The file parses but names an unknown component type, so the load fails on its content. The
  // checks after the catch show that "first" was not torn down for it.
  Write("second.json", R"({"objects": [{"name": "Two", "components": [{"type": "test::Nope"}]}]})");
  try {
    engine->LoadScene("second");
    FAIL() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("second.json"));
    EXPECT_THAT(e.what(), HasSubstr("unknown component type 'test::Nope'"));
  }
  EXPECT_EQ(engine->activeScene().name(), "first");
  EXPECT_NE(engine->Find("One"), nullptr);

  // The build list still names the scene, but its file is gone: a different failure, reported with
  // the same exception type.
  std::filesystem::remove(dir / "second.json");
  EXPECT_THAT([&] { engine->LoadScene("second"); },
              ::testing::ThrowsMessage<gloam::SceneLoadError>(HasSubstr("missing")));
}

TEST_F(SceneTest, IncludedFilesShareTemplatesAndObjectsAndReferenceAcrossFiles) {
  std::filesystem::create_directories(dir / "shared");
  // Template Z refers to a clip and an object that are defined only in this file, so both must
  // still resolve when another file includes it.
  Write("shared/arena.json", R"({"assets": {"animations": [{"name": "Hit", "length": 1}]},
      "templates": [{"name": "Z", "components": [{"type": "test::Probe", "fields": {"clip": "Hit", "target": "Hands"}}]}],
      "objects": [{"name": "Hands"}]})");
  Write("second.json", R"({"include": ["shared/arena.json"],
      "objects": [{"name": "Spawner", "components": [{"type": "test::Probe", "fields": {"label": "s", "prefab": "Z", "target": "Hands"}}]}]})");
  engine->LoadScene("second");
  auto* spawner = engine->Find("Spawner")->GetComponent<Probe>();
  EXPECT_EQ(spawner->target, engine->Find("Hands"));
  // Stops the test here on null, since the next line dereferences the prefab.
  ASSERT_NE(spawner->prefab, nullptr);
  // A spawned copy has its references resolved too: its target is the Hands object living in the
  // scene.
  auto* clone = engine->pool().Spawn(*spawner->prefab, {}, {})->GetComponent<Probe>();
  EXPECT_EQ(clone->target, engine->Find("Hands"));
  EXPECT_EQ(clone->clip->name, "Hit");
  EXPECT_EQ(engine->activeScene().roots().front()->name(), "Hands") << "included objects come first";
}

TEST_F(SceneTest, AFileHangsItsObjectsUnderAnObjectAnEarlierFileBuilt) {
  Write("canvas.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "Title"}]}]})");
  // "parent" hangs Shop under an object from another file, and Buy's target is a path from the
  // root into that file's objects.
  Write("shop.json", R"({"objects": [{"parent": "Canvas", "name": "Shop", "children": [
      {"name": "Buy", "components": [{"type": "test::Probe", "fields": {"target": "Canvas/Title"}}]}]}]})");
  Write("second.json", R"({"include": ["canvas.json", "shop.json"], "objects": []})");
  engine->LoadScene("second");
  gloam::SceneObject* buy = engine->Find("Canvas/Shop/Buy");
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->GetComponent<Probe>()->target, engine->Find("Canvas/Title"));
  EXPECT_EQ(engine->activeScene().roots().size(), 1u) << "no second root";

  // The same two files in the other order: Shop is now built while no Canvas exists, so its parent
  // cannot be found and the load throws.
  Write("second.json", R"({"include": ["shop.json", "canvas.json"], "objects": []})");
  EXPECT_THAT([&] { engine->LoadScene("second"); },
              ::testing::ThrowsMessage<gloam::SceneLoadError>(HasSubstr("'Canvas' names no object built before this one")));
}

TEST_F(SceneTest, BadIncludesAreNamed) {
  // Each pair is the text of second.json and a part of the message it must give. The third file
  // includes itself directly; the longer cycle, second to loop and back to second, follows after
  // the loop.
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"include": ["nowhere.json"], "objects": []})", "included file 'nowhere.json' is missing"},
      {R"({"include": ["../secret.json"], "objects": []})", "must be a path inside the scene directory"},
      {R"({"include": ["second.json"], "objects": []})", "includes itself"},
      {R"({"include": "first.json", "objects": []})", "must be a list of file paths"},
  };
  for (const auto& [text, expected] : cases) {
    Write("second.json", text);
    EXPECT_THAT([&] { engine->LoadScene("second"); }, ::testing::ThrowsMessage<gloam::SceneLoadError>(HasSubstr(expected)))
        << text;
  }
  Write("loop.json", R"({"include": ["second.json"]})");
  Write("second.json", R"({"include": ["loop.json"]})");
  EXPECT_THAT([&] { engine->LoadScene("second"); }, ::testing::ThrowsMessage<gloam::SceneLoadError>(HasSubstr("includes itself")));
}

TEST(BuiltInScenes, TheBuildListsTheMenuAndTheThreeGameScenes) {
  // With no scene directory given, the engine offers its built-in scenes. The loop below loads
  // them one after another into this one engine, so each load also has to clear away the scene
  // before it.
  gloam::Engine engine{gloam::EngineOptions{}};
  ASSERT_EQ(engine.sceneCount(), 4);
  EXPECT_EQ(engine.SceneName(0), "menu");
  EXPECT_EQ(engine.SceneName(1), "game");
  EXPECT_EQ(engine.SceneName(2), "wintergame");
  EXPECT_EQ(engine.SceneName(3), "watergame");
  for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(engine.LoadScene(i)) << engine.SceneName(i);
}

}  // namespace
