// A gaze pointer tells the target under the screen centre when the gaze comes
// and goes, and passes triggers to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/Collider.h>
#include <gloamrest/engine/world/GazePointer.h>

using ::testing::ElementsAre;

namespace {

struct GazePointerTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

class Gazed : public gloam::Component, public gloam::GazeTarget {
public:
  std::vector<std::string> calls;
  void OnGazeEnter() override { calls.push_back("enter"); }
  void OnGazeExit() override { calls.push_back("exit"); }
  void OnGazeTrigger() override { calls.push_back("trigger"); }
};

TEST_F(GazePointerTest, GazePointerTellsTheTargetUnderTheScreenCentre) {
  auto& camObject = engine.CreateObject("Main Camera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<gloam::Camera>();
  auto* pointer = camObject.AddComponent<gloam::GazePointer>();
  auto& boss = engine.CreateObject("Boss");
  boss.transform().SetPosition({0, 0, 10});
  auto& body = engine.CreateObject("Body", &boss);  // the shape sits on a child
  body.AddComponent<gloam::CapsuleCollider>();
  auto* gazed = boss.AddComponent<Gazed>();

  engine.Step(0.1f);
  engine.Step(0.1f);
  pointer->Trigger();
  boss.transform().SetPosition({5, 0, 10});
  engine.Step(0.1f);
  pointer->Trigger();  // nothing under the gaze now
  EXPECT_THAT(gazed->calls, ElementsAre("enter", "trigger", "exit"));
}

}  // namespace
