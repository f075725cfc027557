/*
 * Checks how injected mouse, touch and gyroscope input reaches game code. A Reader polls the
 * static Input functions in its Update and keeps one string per frame; the tests inject events
 * between Steps and compare the whole list at the end.
 */
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Input.h>

namespace {

// Reads the input as game code does, once per frame.
struct Reader : gloam::Component {
  std::vector<std::string> seen;
  void Update() override {
    std::string frame;
    if (gloam::Input::GetMouseButtonDown(0)) frame += "down ";
    if (gloam::Input::GetMouseButton(0)) frame += "held ";
    if (gloam::Input::GetMouseButtonUp(0)) frame += "up ";
    // Phases are printed as numbers. In the touch test 0 is a finger just put down, 1 one that
    // moved, 2 one that stayed and 3 one that was lifted.
    for (const auto& t : gloam::Input::touches())
      frame += "touch" + std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + " ";
    seen.push_back(frame);
  }
};

TEST(Input, EventsShowForTheFrameAfterTheyAreInjectedAndThenPass) {
  gloam::Engine engine{gloam::EngineOptions{}};
  auto* reader = engine.CreateObject("R").AddComponent<Reader>();
  engine.Step(0.1f);
  engine.input().PressMouse(100, 200);
  engine.SetTimeScale(0);  // input does not run on game time
  engine.Step(0.1f);
  engine.Step(0.1f);
  engine.input().ReleaseMouse(300, 200);
  engine.Step(0.1f);
  // Press and release both fall between two Steps. The frame still shows both edges, "down up",
  // but not "held", because the button is already up when it is read.
  engine.input().PressMouse(5, 5);
  engine.input().ReleaseMouse(6, 5);
  engine.Step(0.1f);
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"", "down held ", "held ", "up ", "down up "}));
  EXPECT_EQ(gloam::Input::mousePosition().x, 6);
}

TEST(Input, TouchesMoveThroughTheirPhases) {
  gloam::Engine engine{gloam::EngineOptions{}};
  auto* reader = engine.CreateObject("R").AddComponent<Reader>();
  engine.input().BeginTouch(1, 10, 10);
  engine.input().BeginTouch(2, 50, 10);
  engine.Step(0.1f);
  engine.input().MoveTouch(1, 20, 10);
  engine.Step(0.1f);
  engine.input().EndTouch(1, 30, 10);
  engine.input().EndTouch(7, 0, 0);  // an unknown finger is ignored
  engine.Step(0.1f);
  // The lifted finger shows phase 3 for one frame and is gone in this one.
  engine.Step(0.1f);
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"touch1:0 touch2:0 ", "touch1:1 touch2:2 ", "touch1:3 touch2:2 ",
                                                    "touch2:2 "}));
  engine.input().gyroEnabled = true;
  engine.input().SetGyroAttitude(gloam::Quaternion::Euler(0, 30, 0));
  engine.Step(0.1f);
  EXPECT_TRUE(gloam::Input::Gyroscope::enabled());
  EXPECT_NEAR(gloam::Input::Gyroscope::attitude().eulerAngles().y, 30, 1e-3);
}

}  // namespace
