/*
 * Raises the static energy event and watches a particle system's start size jump from 0.27 to 0.4
 * and drop back after one second of game time. The tests hold no reference to the component: the
 * event reaches it through its subscription. Times are measured from `start`, taken after the
 * first frame, so the checks fall on known sides of each flare's end.
 */
#include <memory>

#include <gtest/gtest.h>

#include <gloamrest/combat/Particles.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/match/EventManager.h>

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Energy", "components": [{"type": "ParticleSystem", "fields": {"startSize": 0.27}}, {"type": "other::Particles"}]}
]})";

class ParticlesTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    engine->LoadSceneFromText("particles.json", kScene);
    engine->Step(kFrame);
    start = engine->time();
  }
  // `seconds` is a point in time since `start`, not a duration: RunTo(0.5) and then RunTo(1.05)
  // runs 0.55 s more. The small margin stops rounding from adding a frame.
  void RunTo(double seconds) {
    while (engine->time() - start < seconds - 1e-6) engine->Step(kFrame);
  }
  float Size() const { return engine->Find("Energy")->GetComponent<gloam::ParticleSystem>()->startSize; }

  static constexpr float kFrame = 0.01f;
  std::unique_ptr<gloam::Engine> engine;
  double start = 0;
};

TEST_F(ParticlesTest, OneUseFlaresForOneSecond) {
  other::EventManager::UseEnergy();
  EXPECT_FLOAT_EQ(Size(), other::Particles::kFlareSize);
  RunTo(0.95);
  EXPECT_FLOAT_EQ(Size(), 0.4f);
  RunTo(1.05);
  EXPECT_FLOAT_EQ(Size(), 0.27f);
}

// The uses come at about 0, 0.5 and 1.05 s, so their routines end near 1.0, 1.5 and 2.05 s. Each
// ending sets the small size even while a later use should still be flaring.
TEST_F(ParticlesTest, TheFirstOfCloseUsesEndsTheFlare) {
  other::EventManager::UseEnergy();
  RunTo(0.5);
  other::EventManager::UseEnergy();
  RunTo(1.05);
  EXPECT_FLOAT_EQ(Size(), 0.27f) << "routines are not cancelled: the first one shrinks it";
  other::EventManager::UseEnergy();
  RunTo(1.55);
  EXPECT_FLOAT_EQ(Size(), 0.27f) << "the second routine ends inside the third use's flare";
  RunTo(2.1);
  EXPECT_FLOAT_EQ(Size(), 0.27f);
}

TEST_F(ParticlesTest, AFrozenGameHoldsTheFlare) {
  other::EventManager::UseEnergy();
  engine->SetTimeScale(0);
  for (int i = 0; i < 300; ++i) engine->Step(kFrame);
  EXPECT_FLOAT_EQ(Size(), 0.4f);
}

TEST_F(ParticlesTest, AnInactiveEffectDoesNotFlareForGood) {
  engine->Find("Energy")->SetActive(false);
  other::EventManager::UseEnergy();
  engine->Find("Energy")->SetActive(true);
  RunTo(2);
  EXPECT_FLOAT_EQ(Size(), 0.27f);
}

TEST_F(ParticlesTest, DestroyedParticlesNoLongerListen) {
  // Compared with the count before, because the event is static and may have other listeners.
  const std::size_t before = other::EventManager::UseEnergyEvent.size();
  engine->Destroy(engine->Find("Energy"));
  EXPECT_EQ(other::EventManager::UseEnergyEvent.size(), before - 1);
}

TEST(ParticlesSceneData, NeedsAParticleSystemOnItsObject) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_THROW(engine.LoadSceneFromText("particles.json", R"({"objects": [
    {"name": "Energy", "components": [{"type": "other::Particles"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
