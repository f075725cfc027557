#pragma once

// The built-in forest scene with its spawners off, a recorder of match facts,
// and a player's hands: taps and swipes aimed through the camera at what it
// shows, as the game's input takes them.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/media/DrawView.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/NavMeshAgent.h>
#include <gloamrest/engine/world/Physics.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/MatchFacts.h>
#include <gloamrest/match/PlayerController.h>

namespace factstest {

namespace facts = gloamrest::facts;

// Every fact heard, in order; the pointers in them stay valid with the scene.
class FactLog {
public:
  explicit FactLog(gloam::Engine& engine)
      : attachment_(facts::Attach(engine, [this, &engine](const facts::Fact& fact) {
          all.push_back(fact);
          times.push_back(engine.time());
        })) {}

  // The game time the first fact of type T came at; -1 when none did.
  template <class T>
  double TimeOf() const {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (std::holds_alternative<T>(all[i])) return times[i];
    return -1;
  }

  template <class T>
  std::vector<T> Of() const {
    std::vector<T> out;
    for (const facts::Fact& f : all)
      if (const T* one = std::get_if<T>(&f)) out.push_back(*one);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const facts::Fact& f : all) out.push_back(facts::Name(f));
    return out;
  }

  std::vector<facts::Fact> all;
  std::vector<double> times;  // game seconds, one per fact

private:
  facts::Attachment attachment_;
};

// The forest's spawners: switched off, so that only what a test brings comes.
inline constexpr const char* kSpawners[] = {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight",
                                            "Telekinesis Spawner", "Hp Spawner"};

class ForestFacts : public ::testing::Test {
protected:
  static constexpr float dt = 1.0f / 60;

  // Stock for the skills and the save-me, then the forest, quiet.
  void SetUp() override {
    SecurePrefs::SetInt(keys::Hands, 2);
    SecurePrefs::SetInt(keys::Shields, 1);
    SecurePrefs::SetInt(keys::Spears, 1);
    SecurePrefs::SetInt(keys::SaveMe, 1);
    engine.LoadScene("game");
    for (const char* spawner : kSpawners) engine.Find(spawner)->SetActive(false);
    engine.Step(dt);
    hands = engine.Find("Hands")->transform().position();
  }

  // A clone of a scene template at `at`, past its creation step, standing still
  // (its agent off) so that aim and reach stay put.
  gloam::SceneObject* Bring(const char* templateName, gloam::Vector3 at) {
    const gloam::Template* t = engine.activeScene().FindTemplate(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    gloam::SceneObject* z = engine.pool().Spawn(*t, at, gloam::Quaternion::Euler(0, 180, 0));
    engine.Step(dt);
    Hold(z);
    return z;
  }
  static void Hold(gloam::SceneObject* z) {
    if (auto* agent = z->GetComponent<gloam::NavMeshAgent>()) agent->SetEnabled(false);
  }
  static void Put(gloam::SceneObject* z, gloam::Vector3 at) { z->transform().SetPosition(at); }

  // Where a tap on `object` lands (engine pixels), if the camera shows it in the open.
  std::optional<gloam::Vector3> Aim(const gloam::SceneObject* object) {
    view.Collect(engine);
    const gloam::Camera* camera = view.camera();
    if (!camera) return std::nullopt;
    for (const gloam::DrawView::Shape& shape : view.shapes()) {
      if (shape.object != object) continue;
      const gloam::Vector3 s = camera->WorldToScreenPoint(shape.center);
      gloam::RaycastHit hit;
      if (s.z > 0 && engine.Raycast(camera->ScreenPointToRay(s), hit, 1000) && &hit.gameObject() == object) return s;
    }
    return std::nullopt;
  }
  // Press on `object`, release `dx` pixels aside a frame later (0: a tap).
  void Swipe(const gloam::SceneObject* object, float dx) {
    const std::optional<gloam::Vector3> at = Aim(object);
    ASSERT_TRUE(at) << "the camera does not show " << object->path();
    engine.input().PressMouse(at->x, at->y);
    engine.Step(dt);
    engine.input().ReleaseMouse(at->x + dx, at->y);
    engine.Step(dt);
  }
  void Tap(const gloam::SceneObject* object) { Swipe(object, 0); }

  // Frames of `seconds` of real time (game time may stand still meanwhile).
  void Run(double seconds) {
    for (long i = std::lround(seconds / dt); i > 0; --i) engine.Step(dt);
  }

  gloam::Engine engine{gloam::EngineOptions{}};
  gloam::DrawView view;
  gloam::Vector3 hands{};
};

}  // namespace factstest
