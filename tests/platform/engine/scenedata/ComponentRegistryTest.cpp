// What a component author relies on when registering a type: one name, one
// type, and field types of their own read through a FieldCodec.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

using ::testing::HasSubstr;

namespace regtest {

enum class Weather { Sun, Rain };

class Lamp : public gloam::Component {
public:
  Weather weather = Weather::Sun;
  // The key given here is both the name FindField looks up and the key under "fields" in scene
  // JSON, so renaming it breaks the scene text below.
  static void Reflect(gloam::TypeBuilder<Lamp>& t) { t.Field("weather", &Lamp::weather); }
};
class Impostor : public gloam::Component {};

}  // namespace regtest

// A field type of the author's own, read by name as the codec's comment shows.
namespace gloam {
template <>
struct FieldCodec<regtest::Weather> {
  // A JSON value that is not a string compares unequal to both names, so the number 1 reaches Fail
  // like an unknown word would. The output is assigned only on a match.
  static void Read(regtest::Weather& out, const nlohmann::json& j, BindContext& ctx) {
    if (j == "sun")
      out = regtest::Weather::Sun;
    else if (j == "rain")
      out = regtest::Weather::Rain;
    else
      ctx.Fail("expected \"sun\" or \"rain\", got " + JsonKind(j));
  }
};
}  // namespace gloam

GLOAM_REGISTER_COMPONENT(regtest::Lamp, "test::Lamp");

namespace {

TEST(ComponentRegistry, ASecondTypeUnderATakenNameIsRefusedAndTheFirstStaysWhole) {
  auto& registry = gloam::ComponentRegistry::Global();
  const gloam::TypeInfo* lamp = registry.Find("test::Lamp");
  ASSERT_NE(lamp, nullptr);
  // The name alone decides here: a different type is refused, and so is the same type that already
  // holds the name.
  EXPECT_FALSE(registry.Register<regtest::Impostor>("test::Lamp"));
  EXPECT_FALSE(registry.Register<regtest::Lamp>("test::Lamp")) << "registered once is enough";

  EXPECT_EQ(registry.Find("test::Lamp"), lamp);
  EXPECT_EQ(registry.Find(std::type_index(typeid(regtest::Lamp))), lamp) << "the first type keeps its description";
  // A refused type must leave no entry under its own type index either, or lookups by type and by
  // name would disagree.
  EXPECT_EQ(registry.Find(std::type_index(typeid(regtest::Impostor))), nullptr);
  EXPECT_EQ(lamp->name, "test::Lamp");
  ASSERT_NE(lamp->FindField("weather"), nullptr);
  // The cast shows that the stored factory still builds a Lamp after the Impostor was turned away.
  // The created object is a temporary that lives until the end of this statement.
  EXPECT_NE(dynamic_cast<regtest::Lamp*>(lamp->create().get()), nullptr);

  // Two refused calls came before this, so a count of 1 shows that neither added a second entry.
  const auto names = registry.names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "test::Lamp"), 1);
}

TEST(ComponentRegistry, AFieldTypeOfTheAuthorsOwnReadsThroughItsCodecAndFailsWithThePlace) {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadSceneFromText("lamps.json", R"({"objects": [
      {"name": "Porch", "components": [{"type": "test::Lamp", "fields": {"weather": "rain"}}]}]})");
  EXPECT_EQ(engine.Find("Porch")->GetComponent<regtest::Lamp>()->weather, regtest::Weather::Rain);
  EXPECT_EQ(engine.Find("Porch")->GetComponent<regtest::Lamp>()->typeName(), "test::Lamp");

  // The number 1 matches neither name, so the codec's text must arrive with the file, object,
  // component and field put in front of it.
  try {
    engine.LoadSceneFromText("lamps.json", R"({"objects": [
        {"name": "Porch", "components": [{"type": "test::Lamp", "fields": {"weather": 1}}]}]})");
    FAIL() << "a number is not a weather";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("lamps.json: object 'Porch', component 'test::Lamp', field 'weather'"));
    EXPECT_THAT(e.what(), HasSubstr("expected \"sun\" or \"rain\", got a whole number"));
  }
}

}  // namespace
