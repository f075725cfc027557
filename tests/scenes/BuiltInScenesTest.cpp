// The built-in scenes as the library ships them: what their widgets call
// exists, the arena's energy particles and the gyroscope buttons work.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <gloamrest/combat/Particles.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Toggle.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/roulettes/Roulette.h>
#include "platform/engine/scenedata/EmbeddedScenes.h"

namespace {

using gloam::CallbackList;
using gloam::Quaternion;
using gloam::SceneObject;

// A power of two is exact in binary, so adding frames up gathers no rounding error and 64 of them
// make exactly one second.
constexpr float kFrame = 1.0f / 64;

const std::vector<std::string> kScenes{"menu", "game", "wintergame", "watergame"};
const std::vector<std::string> kGameScenes{"game", "wintergame", "watergame"};

// A missing file marks the test as failed but returns null JSON instead of throwing, so the caller
// carries on. The text is taken with its explicit size and needs no terminator.
nlohmann::json EmbeddedJson(std::string_view path) {
  for (const gloam::embedded::File& f : gloam::embedded::Files())
    if (std::string_view(f.path) == path) return nlohmann::json::parse(std::string_view(f.data, f.size));
  ADD_FAILURE() << "no built-in scene file " << path;
  return {};
}

// The bound calls written in a scene file and every file it includes.
std::size_t BindingsWritten(const nlohmann::json& node) {
  // Any object with both a target and a method counts as one call, at whatever depth it is found.
  // Included files are opened and counted in place, so a file included twice adds its calls twice,
  // as it would add its widgets to the scene twice.
  std::size_t n = 0;
  if (node.is_object()) {
    if (node.contains("target") && node.contains("method")) ++n;
    for (const auto& [key, value] : node.items()) {
      if (key == "include") {
        for (const auto& file : value) n += BindingsWritten(EmbeddedJson(file.get<std::string>()));
      } else {
        n += BindingsWritten(value);
      }
    }
  } else if (node.is_array()) {
    for (const auto& value : node) n += BindingsWritten(value);
  }
  return n;
}

// Looks the scene's name up in the build list. An unknown name gives an empty path, which
// EmbeddedJson then reports as a failure.
std::string SceneFile(const std::string& scene) {
  const nlohmann::json build = EmbeddedJson("build.json");
  for (const auto& entry : build["scenes"])
    if (entry["name"] == scene) return entry["file"];
  return {};
}

// Visits an object before its children, depth first.
template <class F>
void ForEachObject(SceneObject& o, const F& fn) {
  fn(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) ForEachObject(*o.GetChild(i), fn);
}

struct Bound {
  std::string where;  // the widget's path and list
  // Points into a component's own list, so it is valid only while the engine lives and the list
  // stays unchanged.
  const CallbackList::Binding* binding;
};

// Every callback list a component of the loaded scene holds, with its bindings.
std::vector<Bound> BindingsLoaded(gloam::Engine& engine) {
  std::vector<Bound> out;
  // Adds one entry per binding, labelled with the object's path and the list's name so that a
  // failure can be traced to its widget.
  auto add = [&](const SceneObject& o, const char* list, const CallbackList& l) {
    for (const auto& b : l.bindings()) out.push_back({o.path() + " " + list, &b});
  };
  for (const auto& root : engine.activeScene().roots()) {
    ForEachObject(*root, [&](SceneObject& o) {
      // A component type that gains a callback list must be added here; otherwise its calls go
      // unchecked and the count compared in the test below falls short.
      if (auto* c = o.GetComponent<gloam::ui::Button>()) add(o, "onClick", c->onClick);
      if (auto* c = o.GetComponent<gloam::ui::Slider>()) add(o, "onValueChanged", c->onValueChanged);
      if (auto* c = o.GetComponent<gloam::ui::Toggle>()) add(o, "onValueChanged", c->onValueChanged);
      if (auto* c = o.GetComponent<gloam::ui::Dropdown>()) add(o, "onValueChanged", c->onValueChanged);
      if (auto* c = o.GetComponent<gloam::ui::InputField>()) {
        add(o, "onValueChanged", c->onValueChanged);
        add(o, "onEndEdit", c->onEndEdit);
      }
      if (auto* c = o.GetComponent<Roulette>()) {
        add(o, "Win", c->Win);
        add(o, "Started", c->Started);
      }
    });
  }
  return out;
}

// Runs one frame after the load so that tests see the scene already started. Callers must keep the
// engine for as long as they use pointers into its scene.
std::unique_ptr<gloam::Engine> Load(const std::string& scene) {
  auto engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
  engine->LoadScene(scene);
  engine->Step(kFrame);
  return engine;
}

class BuiltInScene : public ::testing::TestWithParam<std::string> {};
class BuiltInGameScene : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInScene, EveryBoundCallReachesAnObjectAComponentAndAMethodThatExist) {
  auto engine = Load(GetParam());
  const std::vector<Bound> bound = BindingsLoaded(*engine);
  // Comparing the loaded calls with those in the raw scene data comes first, because the loop
  // below can only check what the walk has found.
  EXPECT_EQ(bound.size(), BindingsWritten(EmbeddedJson(SceneFile(GetParam()))))
      << "every call the scene data writes is held by a list this test walks";
  for (const Bound& b : bound) {
    const CallbackList::Binding& binding = *b.binding;
    SCOPED_TRACE(b.where + " -> " + binding.targetPath + " " + binding.componentType);
    ASSERT_FALSE(binding.targetPath.empty());
    ASSERT_NE(binding.targetPath.front(), '.') << "the built-in scenes name targets from the root";
    SceneObject* target = engine->Find(binding.targetPath);
    ASSERT_NE(target, nullptr) << "no such object";
    // This kind of binding acts on the object itself, not on a component, so it has no method
    // entry and must skip the component lookups that follow.
    if (binding.componentType == CallbackList::kObjectTarget) {
      EXPECT_EQ(binding.method, nullptr);
      EXPECT_TRUE(std::holds_alternative<bool>(binding.argument)) << "SetActive takes true or false";
      continue;
    }
    ASSERT_NE(target->GetComponent(binding.componentType), nullptr) << "the target lacks the component";
    const gloam::TypeInfo* type = gloam::ComponentRegistry::Global().Find(binding.componentType);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(binding.method, nullptr);
    // Compares addresses, not names: the binding must hold the very entry that the registry gives
    // for that method.
    EXPECT_EQ(type->FindMethod(binding.method->name), binding.method) << binding.method->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Build, BuiltInScene, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return info.param; });

// Both the object and its particle system must exist, since the result is dereferenced without a
// check.
gloam::ParticleSystem& Energy(gloam::Engine& engine, const char* layer) {
  return *engine.Find(std::string("Energy/") + layer)->GetComponent<gloam::ParticleSystem>();
}

TEST_P(BuiltInGameScene, TheEnergyParticlesRestAtTheirNormalSizeAndFlareForASecondOnUse) {
  auto engine = Load(GetParam());
  for (const char* layer : {"Particles1", "Particles2"}) {
    SCOPED_TRACE(layer);
    EXPECT_FLOAT_EQ(Energy(*engine, layer).startSize, other::Particles::kNormalSize);
  }
  // The event is static and names no engine, so the particles react only because the loaded scene
  // has already subscribed to it.
  other::EventManager::UseEnergy();
  for (const char* layer : {"Particles1", "Particles2"})
    EXPECT_FLOAT_EQ(Energy(*engine, layer).startSize, other::Particles::kFlareSize) << layer;
  // 66 frames of 1/64 second are about 1.03 seconds, just past the one-second flare, so the size
  // must be back to normal.
  for (int i = 0; i < 66; ++i) engine->Step(kFrame);
  for (const char* layer : {"Particles1", "Particles2"})
    EXPECT_FLOAT_EQ(Energy(*engine, layer).startSize, other::Particles::kNormalSize) << layer;
}

TEST_P(BuiltInGameScene, TheGyroButtonsTurnTheCameraWithTheDeviceAndAlignIt) {
  auto engine = Load(GetParam());
  gloam::Transform& camera = engine->Find("Main Camera")->transform();
  const Quaternion start = camera.rotation();
  // Sets attitude and turning rate together and then runs frames, so the camera gets a consistent
  // reading whichever of the two it uses.
  auto device = [&](Quaternion attitude, gloam::Vector3 rate, int frames) {
    engine->input().SetGyroAttitude(attitude);
    engine->input().SetGyroRotationRate(rate);
    for (int i = 0; i < frames; ++i) engine->Step(kFrame);
  };
  // The device is turned before any button is pressed, to show that the camera ignores the
  // gyroscope by default.
  device(Quaternion::AngleAxis(20, {0, 1, 0}), {0.2f, 0.4f, 0}, 10);
  EXPECT_EQ(camera.rotation(), start) << "off until its button is pressed";

  ASSERT_TRUE(engine->Press("Canvas/GyroButton"));
  device(Quaternion::AngleAxis(20, {0, 1, 0}), {0.2f, 0.4f, 0}, 2);
  EXPECT_NE(camera.rotation(), start) << "the camera follows the device";

  ASSERT_TRUE(engine->Press("Canvas/AlignGyroButton"));
  // No frame is stepped after the press, so the alignment has to happen in the button's call
  // itself.
  EXPECT_EQ(camera.rotation(), Quaternion::identity());
  // A new attitude and ten more frames would move a camera that was still following, so an
  // unchanged rotation proves that aligning also switched the gyroscope off.
  device(Quaternion::AngleAxis(40, {1, 0, 0}), {0.5f, 0, 0.3f}, 10);
  EXPECT_EQ(camera.rotation(), Quaternion::identity()) << "aligned and off again";
}

TEST_P(BuiltInGameScene, TheGyroButtonsSitOnScreenClearOfEveryOtherWidget) {
  auto engine = Load(GetParam());
  // Gathered from the whole scene, so it also contains the button under test, which is skipped by
  // address later, and the other gyro button, which is not.
  std::vector<const gloam::ui::Rect*> rects;
  for (const auto& root : engine->activeScene().roots())
    ForEachObject(*root, [&](SceneObject& o) {
      if (auto* r = o.GetComponent<gloam::ui::Rect>()) rects.push_back(r);
    });
  for (const char* name : {"Canvas/GyroButton", "Canvas/AlignGyroButton"}) {
    SCOPED_TRACE(name);
    SceneObject* button = engine->Find(name);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy());
    const auto* mine = button->GetComponent<gloam::ui::Rect>();
    ASSERT_NE(mine, nullptr);
    EXPECT_GE(mine->x, 0);
    EXPECT_GE(mine->y, 0);
    // The limits are the 1920 by 1080 area in which the rectangles are laid out.
    EXPECT_LE(mine->x + mine->width, 1920);
    EXPECT_LE(mine->y + mine->height, 1080);
    for (const gloam::ui::Rect* other : rects) {
      if (other == mine) continue;
      // Two rectangles are apart if one ends before the other begins on either axis. Touching
      // edges are allowed: a button from 100 to 150 is clear of one that starts at 150.
      const bool apart = mine->x + mine->width <= other->x || other->x + other->width <= mine->x ||
                         mine->y + mine->height <= other->y || other->y + other->height <= mine->y;
      EXPECT_TRUE(apart) << "overlaps " << other->gameObject().path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Build, BuiltInGameScene, ::testing::ValuesIn(kGameScenes),
                         [](const auto& info) { return info.param; });

}  // namespace
