/*
 * Loads scenes from JSON text and checks the objects, field values, references and callback lists
 * that come out, then the errors that come from broken text. The first two tests share one scene,
 * looking at its live objects and at clones spawned from its template. The error table loads a
 * good scene and then a bad one in the same engine, so it can also see that the good one survives.
 * Probe components write their hooks and some of their calls to one Journal shared by the tests,
 * so a test that reads it clears it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using probe::Journal;
using probe::Probe;

namespace {

// Some references point forward: the template's peer names Arena/Boss, which appears only later
// under "objects", so paths can't be resolved while the text is read from top to bottom. The
// Button names the same Boss in two forms, a plain path for target and a path with a component
// type for peer. A path starting with "." is relative to the object that holds the field.
constexpr const char* kScene = R"({
  "assets": {"animations": [{"name": "Hit", "length": 1.5}], "textures": ["red"]},
  "templates": [
    {"name": "Zombie", "tag": "Zombie", "components": [
      {"type": "test::Probe", "fields": {"label": "zombie", "target": "./Eyes", "peer": "Arena/Boss",
                                         "onClick": [{"target": ".", "component": "test::Probe", "method": "Add", "argument": 5}]}}],
     "children": [{"name": "Eyes"}]}
  ],
  "objects": [
    {"name": "Arena", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
      {"name": "Boss", "tag": "ZombieBoss", "components": [{"type": "test::Probe", "fields": {"label": "boss"}}]}]},
    {"name": "Button", "components": [{"type": "test::Probe", "fields": {
      "label": "button", "count": 3, "speed": 2.5, "flag": true, "offset": [0, 1, 0],
      "target": "Arena/Boss", "peer": {"path": "Arena/Boss", "component": "test::Probe"},
      "prefab": "Zombie", "clip": "Hit", "weights": [0.5, 1, 2],
      "entries": [{"label": "Rare", "weight": 1}, {"label": "Common", "weight": 9}],
      "onClick": [
        {"target": "Arena/Boss", "component": "test::Probe", "method": "Ping"},
        {"target": "Button", "component": "test::Probe", "method": "Say", "argument": "hello"},
        {"target": ".", "component": "test::Probe", "method": "Add", "argument": 4}]}}]}
  ]})";

// One Button carries a field of each kind used here, so a binding that breaks shows up in the line
// that reads that field.
TEST(SceneData, BindsEveryKindOfFieldAndWakesInFileOrder) {
  Journal().clear();
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("arena.json", kScene);
  // The zombie probe of the template is absent from this list: loading a template wakes nothing,
  // only the scene's own objects do. Each object finishes Awake and OnEnable before the next one
  // starts.
  EXPECT_THAT(Journal(), ElementsAre("boss.Awake", "boss.OnEnable", "button.Awake", "button.OnEnable"));

  auto* boss = engine.Find("Arena/Boss")->GetComponent<Probe>();
  auto* b = engine.Find("Button")->GetComponent<Probe>();
  EXPECT_EQ(b->count, 3);
  EXPECT_FLOAT_EQ(b->speed, 2.5f);
  EXPECT_TRUE(b->flag);
  EXPECT_EQ(b->offset, (gloam::Vector3{0, 1, 0}));
  // The field was bound from the path "Arena/Boss", while this lookup uses the bare name, so Find
  // also reaches nested objects.
  EXPECT_EQ(b->target, engine.Find("Boss"));
  EXPECT_EQ(b->peer, boss);
  ASSERT_NE(b->prefab, nullptr);
  EXPECT_EQ(b->prefab->name(), "Zombie");
  ASSERT_NE(b->clip, nullptr);
  // Clip binds by asset name, and the length of 1.5 comes from the "animations" entry called
  // "Hit".
  EXPECT_FLOAT_EQ(b->clip->length, 1.5f);
  EXPECT_THAT(b->weights, ElementsAre(0.5f, 1.0f, 2.0f));
  ASSERT_EQ(b->entries.size(), 2u);
  EXPECT_EQ(b->entries[0].label, "Rare");
  EXPECT_EQ(b->entries[1].weight, 9);
  EXPECT_EQ(engine.Find("Arena")->tag(), "Untagged");
  // Boss gives no position, so it sits at its parent's [1, 2, 3]. Arena's turn of 90 about y
  // cannot move a child with no offset, which leaves y at 2 up to float rounding.
  EXPECT_NEAR(engine.Find("Boss")->transform().position().y, 2, 1e-5);

  // Drops the wake-up entries so that the next check sees only what Invoke causes.
  Journal().clear();
  b->onClick.Invoke();
  EXPECT_THAT(Journal(), ElementsAre("boss.Ping", "button.Say hello"));
  // The third bound call adds 4 to the 3 loaded from the scene, giving 7. Add writes nothing to
  // the journal, so this count is the proof that it ran.
  EXPECT_EQ(b->count, 7);
}

// Two clones are needed here: with one, a reference wrongly shared between clones would go
// unnoticed.
TEST(SceneData, TemplateClonesResolveTheirOwnPartsAndSceneObjects) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("arena.json", kScene);
  const gloam::Template* zombie = engine.activeScene().FindTemplate("Zombie");
  ASSERT_NE(zombie, nullptr);
  gloam::SceneObject* a = engine.pool().Spawn(*zombie, {}, {});
  gloam::SceneObject* b = engine.pool().Spawn(*zombie, {}, {});
  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  EXPECT_EQ(a->tag(), "Zombie");
  // "./Eyes" is resolved once per clone, starting from that clone, so each gets its own child. The
  // peer path "Arena/Boss" has no leading dot and leads to the object in the scene.
  EXPECT_EQ(pa->target, a->FindChild("Eyes"));
  EXPECT_EQ(pb->target, b->FindChild("Eyes"));
  EXPECT_EQ(pa->peer, engine.Find("Boss")->GetComponent<Probe>());
  // Only the second clone's list is invoked. Its "." target takes 0 + 5 = 5, and the first clone
  // must stay at 0.
  pb->onClick.Invoke();
  EXPECT_EQ(pb->count, 5);
  EXPECT_EQ(pa->count, 0) << "'.' names the clone that holds the list";
}

// The failing call stands first in the list, so a later entry in the journal means that the list
// went on past it.
TEST(SceneData, AFailingBoundCallIsLoggedAndTheRestStillRun) {
  Journal().clear();
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("buttons.json", R"({"objects": [{"name": "Button", "components": [{"type": "test::Probe",
      "fields": {"label": "b", "onClick": [
        {"target": ".", "component": "test::Probe", "method": "Fail"},
        {"target": ".", "component": "test::Probe", "method": "Ping"}]}}]}]})");
  auto* b = engine.Find("Button")->GetComponent<Probe>();
  int listened = 0;
  // This listener is added in code, next to the calls bound from JSON, and has to run in spite of
  // the failure too.
  b->onClick.AddListener([&] { ++listened; });
  b->onClick.Invoke();
  EXPECT_EQ(Journal().back(), "b.Ping");
  EXPECT_EQ(listened, 1);
  // The failure does not reach the caller of Invoke; the log is where it shows, with the component
  // type and method that failed.
  EXPECT_TRUE(engine.log().Contains("test::Probe.Fail"));
  EXPECT_TRUE(engine.log().Contains("bound call failure"));

  // The bound calls target the destroyed object, whereas the lambda depends only on a local
  // variable. It therefore still runs and takes the count from 1 to 2.
  engine.Destroy(&b->gameObject());
  b->onClick.Invoke();  // the owner is gone: nothing runs, nothing breaks
  EXPECT_EQ(listened, 2);
}

// One row of the error table: the text to load and the fragments its error message has to hold.
struct BadCase {
  // Also becomes the test's name, so two rows must still differ after spaces and punctuation have
  // turned into underscores.
  const char* what;
  std::string json;
  // Each piece is searched for on its own, so their order here does not matter.
  std::vector<const char*> expected;  // pieces of the message
};

// GoogleTest finds this overload by argument type and prints the short label in place of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class SceneDataErrors : public ::testing::TestWithParam<BadCase> {};

// Each row runs this body with a new engine. A scene that loads comes first, so that a
// half-finished second load would be noticed.
TEST_P(SceneDataErrors, NameFileObjectAndFieldAndLoadNothing) {
  Journal().clear();
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("good.json", R"({"objects": [{"name": "Keep"}]})");
  try {
    engine.LoadSceneFromText("bad.json", GetParam().json);
    // FAIL returns from the test, so the checks after the catch block run only when the load did
    // throw.
    FAIL() << "expected a load error";
  } catch (const gloam::SceneLoadError& e) {
    const std::string message = e.what();
    EXPECT_THAT(message, HasSubstr("bad.json"));
    for (const char* piece : GetParam().expected) EXPECT_THAT(message, HasSubstr(piece));
  }
  // Some rows hold a valid Probe type with one bad field. An empty journal means the error came
  // before a component was woken.
  EXPECT_TRUE(Journal().empty()) << "no hook of the bad scene ran";
  EXPECT_NE(engine.Find("Keep"), nullptr) << "the scene before stays";
}

// The misspelt keys cuont, wieght and compnents are the input under test, and correcting them
// would remove the error. Limits differ by target: 3000000000 is past the 2147483647 of a 32-bit
// int, 1e39 fits a double but not a float, and 1e400 fits neither. The message quotes 1e400 as
// written, but 1e39 comes back as 1e+39. The nesting row opens 100000 brackets against a limit of
// 256.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneDataErrors,
    ::testing::Values(
        BadCase{"syntax", "{\"objects\": [\n  {\"name\": }\n]}", {"not valid JSON", "line 2"}},
        BadCase{"not an object", "[1, 2]", {"JSON object"}},
        BadCase{"unknown top key", R"({"object": []})", {"unknown key 'object'"}},
        BadCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "x::Y"}]}]})",
                {"object 'A'", "unknown component type 'x::Y'"}},
        BadCase{"unknown field",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "test::Probe", "fields": {"cuont": 1}}]}]}]})",
                {"object 'A/B'", "component 'test::Probe'", "field 'cuont'", "unknown field"}},
        BadCase{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"count": "three"}}]}]})",
                {"field 'count'", "expected a whole number, got a text"}},
        BadCase{"fraction for int", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"count": 1.5}}]}]})",
                {"field 'count'", "whole number"}},
        BadCase{"int out of range", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"count": 3000000000}}]}]})",
                {"field 'count'", "out of range"}},
        BadCase{"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"target": "Canvas/Gone"}}]}]})",
                {"object 'A'", "field 'target'", "no object at path 'Canvas/Gone'"}},
        BadCase{"reference without the component", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"peer": "B"}}]}, {"name": "B"}]})",
                {"field 'peer'", "no component of the field's type"}},
        BadCase{"unknown template", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"prefab": "Ghost"}}]}]})",
                {"field 'prefab'", "no template named 'Ghost'"}},
        BadCase{"unknown asset", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"clip": "Run"}}]}]})",
                {"field 'clip'", "no asset named 'Run'"}},
        BadCase{"bad list element", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"weights": [1, "x"]}}]}]})",
                {"field 'weights[1]'", "expected a number"}},
        BadCase{"bad struct field", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"entries": [{"label": "a", "wieght": 1}]}}]}]})",
                {"field 'entries[0].wieght'", "unknown field"}},
        BadCase{"unknown method", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "A", "component": "test::Probe", "method": "Pong"}]}}]}]})",
                {"field 'onClick[0]'", "no bindable method 'Pong'"}},
        BadCase{"missing argument", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "A", "component": "test::Probe", "method": "Add"}]}}]}]})",
                {"'Add' needs an argument: a whole number"}},
        BadCase{"argument of the wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "A", "component": "test::Probe", "method": "Say", "argument": 1}]}}]}]})",
                {"field 'onClick[0]'", "expected a text"}},
        BadCase{"call target missing", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "Nope", "component": "test::Probe", "method": "Ping"}]}}]}]})",
                {"no call target at path 'Nope'"}},
        BadCase{"call target without the component", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "B", "component": "test::Probe", "method": "Ping"}]}}]}, {"name": "B"}]})",
                {"call target 'B' has no component 'test::Probe'"}},
        BadCase{"data check", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"count": -1}}]}]})",
                {"component 'test::Probe'", "count must not be negative"}},
        BadCase{"broken template", R"({"templates": [{"name": "T", "components": [{"type": "test::Probe", "fields": {"target": "./Missing"}}]}], "objects": []})",
                {"object 'templates/T'", "no object at path './Missing'"}},
        BadCase{"duplicate template", R"({"templates": [{"name": "T"}, {"name": "T"}], "objects": []})",
                {"two templates are named 'T'"}},
        BadCase{"nameless object", R"({"objects": [{"tag": "Zombie"}]})", {"needs a non-empty \"name\""}},
        BadCase{"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"object 'A'", "field 'position'", "[x, y, z]"}},
        BadCase{"unknown object key", R"({"objects": [{"name": "A", "compnents": []}]})", {"unknown key 'compnents'"}},
        // Numbers past what a double holds are still named where they stand.
        BadCase{"number past a double", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"speed": 1e400}}]}]})",
                {"object 'A'", "component 'test::Probe'", "field 'speed'", "the number 1e400 is out of range"}},
        BadCase{"negative number past a double in a vector", R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [0, -1e400, 0]}]}]})",
                {"object 'A/B'", "field 'position[1]'", "-1e400", "out of range"}},
        BadCase{"number past a float", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"weights": [1, 1e39]}}]}]})",
                {"field 'weights[1]'", "the number 1e+39 is out of range"}},
        BadCase{"whole number past a double", std::string(R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"count": 1)") + std::string(400, '0') + "}}]}]}",
                {"field 'count'", "out of range"}},
        BadCase{"number past a double where a text goes", R"({"objects": [{"name": "A", "tag": 1E+999}]})",
                {"object 'A'", "field 'tag'", "expected a text, got the number 1E+999, out of range"}},
        BadCase{"number past a double in a call argument", R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"onClick": [{"target": "A", "component": "test::Probe", "method": "Add", "argument": 2e308}]}}]}]})",
                {"field 'onClick[0]'", "2e308", "out of range"}},
        BadCase{"number past a double in a template", R"({"templates": [{"name": "T", "scale": [1, 1, 9e999]}], "objects": []})",
                {"object 'templates/T'", "field 'scale[2]'", "out of range"}},
        BadCase{"nesting without end", std::string(R"({"objects": [{"name": "A", "components": [{"type": "test::Probe", "fields": {"weights": )") + std::string(100000, '[') + std::string(100000, ']') + "}}]}]}",
                {"nest deeper than 256 levels"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // Builds the test name from the label, since GoogleTest accepts only letters, digits and
      // underscores there: "int out of range" becomes "int_out_of_range".
      std::string name = info.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
