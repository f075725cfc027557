// The two walk-throughs of a match, end to end in the built-in forest scene:
// a kill step by step and a death step by step (then a save-me and an again).
#include <gtest/gtest.h>

#include <cmath>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>

namespace {

using other::Callback;
using other::EventManager;

// Counts hub events with the game time they came at.
struct Witness {
  // The times are kept in order of arrival, so front() is the first hit and size() is the number
  // of raises.
  std::vector<double> kills, hits, deaths;
  void Kill() { kills.push_back(gloam::Time::timeAsDouble()); }
  void Hit() { hits.push_back(gloam::Time::timeAsDouble()); }
  void Death() { deaths.push_back(gloam::Time::timeAsDouble()); }
  // The callbacks keep this object's address, so a Witness has to stay where it was built.
  Witness() {
    EventManager::KillZombieEvent.Subscribe(Callback::Bind(this, &Witness::Kill));
    EventManager::HitEvent.Subscribe(Callback::Bind(this, &Witness::Hit));
    EventManager::DeathEvent.Subscribe(Callback::Bind(this, &Witness::Death));
  }
  // The events are static and outlive the fixture; a subscription left behind would call into a
  // destroyed Witness in the next test.
  ~Witness() {
    EventManager::KillZombieEvent.Unsubscribe(Callback::Bind(this, &Witness::Kill));
    EventManager::HitEvent.Unsubscribe(Callback::Bind(this, &Witness::Hit));
    EventManager::DeathEvent.Unsubscribe(Callback::Bind(this, &Witness::Death));
  }
};

class MatchWalkthrough : public ::testing::Test {
protected:
  void SetUp() override {
    // Stored before the scene loads, so the match begins with one save-me, which the death test
    // spends.
    SecurePrefs::SetInt(keys::SaveMe, 1);
    engine.LoadScene("game");
    // Quiet arena: only the zombies a test brings in.
    for (const char* spawner : {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight", "Telekinesis Spawner"})
      engine.Find(spawner)->SetActive(false);
    // The first frame runs after the spawners are switched off, so that they add no zombies of
    // their own.
    engine.Step(dt);
  }
  // Spawns from the scene's pool with a half turn about the y axis, so the zombie looks down the
  // negative z axis towards the player.
  gloam::SceneObject* Bring(gloam::Vector3 at) {
    const gloam::Template* plain = engine.activeScene().FindTemplate("ZombieUsual");
    gloam::SceneObject* z = engine.pool().Spawn(*plain, at, gloam::Quaternion::Euler(0, 180, 0));
    engine.Step(dt);  // its creation step
    return z;
  }
  // Steps whole frames, so it can end up to one frame late, which the tolerances below allow for.
  // Game time must be running: at time scale zero it stands still and the loop would not end.
  void RunUntil(double t) {
    while (engine.time() + 1e-9 < t) engine.Step(dt);
  }

  const float dt = 1.0f / 60;
  // Declared before the witness, so the witness is destroyed first and unsubscribes while the
  // engine still exists.
  gloam::Engine engine{gloam::EngineOptions{}};
  Witness witness;
};

TEST_F(MatchWalkthrough, AKillStepByStep) {
  // Straight ahead of the hands, so the zombie faces the player and its own
  // negative x is the world's +x.
  const float ahead = engine.Find("Hands")->transform().position().x;
  gloam::SceneObject* z = Bring({ahead, 0, 10});
  auto* zombie = z->GetComponent<AI::Zombie>();
  auto* anim = z->GetComponent<gloam::Animator>();
  gloam::SceneObject* particles = z->FindChild("DeathParticles");
  EXPECT_EQ(anim->currentState(), "Run");

  // Setting the flag moves nothing by itself; the next step acts on it.
  zombie->Right = true;  // a swipe to the right
  const double order = engine.time();
  engine.Step(dt);
  EXPECT_TRUE(particles->activeSelf());
  // Measured after the step that takes the order, so the difference covers one frame of flight: 50
  // / 60, about 0.83 units.
  const float x1 = z->transform().position().x;
  engine.Step(dt);
  EXPECT_NEAR(z->transform().position().x - x1, 50 * dt, 1e-3) << "50 units per second towards the right border";

  while (z->transform().position().x < 35) engine.Step(dt);
  // The loop ends on the frame that passes x = 35, and the state is checked one frame later.
  engine.Step(dt);
  EXPECT_EQ(anim->currentState(), "Hit");
  const float atWall = z->transform().position().x;
  engine.Step(dt);
  EXPECT_EQ(z->transform().position().x, atWall) << "down at the wall";

  // One frame for the order to be taken, one second for the timer, and one frame of slack.
  RunUntil(order + dt + 1.0 + dt);
  EXPECT_FALSE(particles->activeSelf()) << "the death particles go after one second";
  EXPECT_TRUE(witness.kills.empty());
  RunUntil(order + dt + 3.0 + dt);
  ASSERT_EQ(witness.kills.size(), 1u);
  EXPECT_NEAR(witness.kills[0] - order, 3.0, 2 * dt);
  // The pointer can still be read because the pool keeps the object and just deactivates it.
  EXPECT_FALSE(z->activeSelf()) << "back in the pool";
}

TEST_F(MatchWalkthrough, ADeathStepByStepThenASaveMeThenAnAgain) {
  gloam::SceneObject* hands = engine.Find("Hands");
  const gloam::Vector3 h = hands->transform().position();
  Bring({h.x, 0, h.z + 2.5f});
  // Taken after the zombie's creation step, so the damage is timed from its first attacking frame.
  const double start = engine.time();
  engine.Step(dt);
  EXPECT_LT(AI::PlayerController::Hp, 1.0f);
  RunUntil(start + 1.0);
  // 1 - 0.5 * 1.0 leaves 0.5. A frame costs 0.5 / 60, about 0.008, so the tolerance covers two
  // frames either way.
  EXPECT_NEAR(AI::PlayerController::Hp, 0.5f, 0.02f) << "0.5 health per second within reach";
  ASSERT_FALSE(witness.hits.empty());
  EXPECT_NEAR(witness.hits.front() - start, 0.2 + dt, 2 * dt) << "a hit 0.2 s after the attacking tick";

  // Half a second past the expected death at 2.0, yet before the freeze one second after it, so
  // game time is still running and RunUntil can end.
  RunUntil(start + 2.5);
  ASSERT_EQ(witness.deaths.size(), 1u) << "one death, however many attacks follow";
  const double death = witness.deaths[0];
  // Full health of 1 at 0.5 per second lasts two seconds.
  EXPECT_NEAR(death - start, 2.0, 3 * dt);
  EXPECT_TRUE(AI::PlayerController::isDead);
  EXPECT_TRUE(engine.Find("Main Camera")->GetComponent<gloam::Animator>()->GetBool("DeathCam"));
  EXPECT_FALSE(engine.Find("Canvas/AgainButton")->activeSelf()) << "the buttons wait a second";

  // About 30 frames are needed here. The limit of 90 turns a freeze that does not come into a
  // failed check instead of an endless loop.
  for (int i = 0; i < 90 && engine.timeScale() != 0; ++i) engine.Step(dt);
  EXPECT_EQ(engine.timeScale(), 0.0f) << "frozen";
  EXPECT_NEAR(engine.time() - death, 1.0, 2 * dt);
  EXPECT_TRUE(engine.Find("Canvas/AgainButton")->activeSelf());
  EXPECT_TRUE(engine.Find("Canvas/ExitButton")->activeSelf());
  EXPECT_TRUE(engine.Find("Canvas/SaveMeButton")->activeSelf()) << "a save-me is in stock";
  EXPECT_FALSE(engine.Find("Canvas/PauseButton")->activeSelf());

  // Save-me: health back, the zombies cleared, the match goes on.
  EXPECT_TRUE(engine.Press("Canvas/SaveMeButton"));
  // No step runs between the press and these checks, so the button's handlers must have done their
  // work within Press.
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(AI::PlayerController::Hp, 1.0f);
  EXPECT_FALSE(AI::PlayerController::isDead);
  EXPECT_FALSE(engine.Find("Canvas/SaveMeButton")->activeSelf());
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 0) << "the spent stock is saved";
  EXPECT_EQ(engine.pool().CountSpawned(*engine.activeScene().FindTemplate("ZombieUsual")), 0u);

  // Die again, this time without stock: again restarts in the same scene.
  Bring({h.x, 0, h.z + 2.5f});
  // Two seconds to die and one until the freeze take about 180 frames, well inside the limit of
  // 600.
  for (int i = 0; i < 600 && engine.timeScale() != 0; ++i) engine.Step(dt);
  // The witness keeps counting across the save-me, so the first death is included.
  EXPECT_EQ(witness.deaths.size(), 2u);
  EXPECT_FALSE(engine.Find("Canvas/SaveMeButton")->activeSelf()) << "no stock, no save-me";
  EXPECT_TRUE(engine.Press("Canvas/AgainButton"));
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(AI::PlayerController::Hp, 1.0f);
  EXPECT_FALSE(engine.Find("Canvas/AgainButton")->activeSelf());
  EXPECT_TRUE(engine.Find("Canvas/PauseButton")->activeSelf());
  EXPECT_EQ(engine.activeScene().name(), "game");
}

}  // namespace
