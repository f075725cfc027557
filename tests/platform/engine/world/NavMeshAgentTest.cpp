// Navigation agents on the open ground: where they walk, where they stop and
// which way they face.
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/world/NavMeshAgent.h>

namespace {

struct NavMeshAgentTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(NavMeshAgentTest, AnAgentTurnsToItsNewLineWhenMovedOrGivenANewDestination) {
  auto& zombie = engine.CreateObject("Z");
  auto* agent = zombie.AddComponent<gloam::NavMeshAgent>();
  agent->SetDestination({0, 0, 10});
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
  // The destination is still (0, 0, 10), so from (10, 0, 10) the way left is (-10, 0, 0) and
  // forward x must be -1.
  agent->Warp({10, 0, 10});  // moved by something else: the line now runs along -x
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().x, -1, 1e-4);
  EXPECT_NEAR(zombie.transform().position().x, 10 - agent->speed * 0.25f, 1e-4);
  // Taking the x the agent has now makes the new line run purely along +z, so forward z alone can
  // prove the turn.
  agent->SetDestination({zombie.transform().position().x, 0, 30});
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
  zombie.transform().SetEulerAngles({0, 45, 0});  // turned by hand: the next step faces the line again
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
}

TEST_F(NavMeshAgentTest, NavigationAgentWalksTheGroundTowardsItsDestinationAndFacesIt) {
  auto& zombie = engine.CreateObject("Z");
  zombie.transform().SetPosition({0, 1, 10});
  auto* agent = zombie.AddComponent<gloam::NavMeshAgent>();
  agent->speed = 2;
  agent->stoppingDistance = 1;
  agent->SetDestination({0, 0, 0});
  engine.Step(0.5f);
  // Speed 2 for half a second covers one unit, so z goes from 10 to 9.
  EXPECT_NEAR(zombie.transform().position().z, 9, 1e-4);
  EXPECT_NEAR(zombie.transform().position().y, 1, 1e-6) << "the ground plane: height is kept";
  EXPECT_NEAR(zombie.transform().forward().z, -1, 1e-4);
  // Eight units remain before the stopping distance of 1, which take four seconds at speed 2; ten
  // seconds therefore also show that the agent doesn't creep on afterwards.
  engine.RunFor(10);
  EXPECT_NEAR(zombie.transform().position().z, 1, 1e-3) << "stops at the stopping distance";

  agent->SetEnabled(false);
  agent->SetDestination({0, 0, 20});
  engine.Step(0.5f);
  EXPECT_NEAR(zombie.transform().position().z, 1, 1e-3) << "a disabled agent stands";
  // Warp works on a disabled agent and sets the full position, height included: y drops from 1 to
  // 0.
  agent->Warp({5, 0, 5});
  EXPECT_EQ(zombie.transform().position(), (gloam::Vector3{5, 0, 5}));

  // Time is stopped before the agent is enabled, so the step has no game time in which to move it.
  engine.SetTimeScale(0);
  agent->SetEnabled(true);
  engine.Step(0.5f);
  EXPECT_EQ(zombie.transform().position(), (gloam::Vector3{5, 0, 5})) << "frozen game time holds agents";
}

}  // namespace
