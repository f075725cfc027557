/*
 * Feeds a device attitude and rotation rate to a running engine frame by frame and checks the
 * camera rotation that comes out. Two canvas buttons in the scene call StartGyro and AlignGyro on
 * the camera, so the tests change modes by pressing buttons, not by calling the component.
 * StartGyro anchors to the camera and device poses of that moment, so a test sets both poses and
 * steps first, then presses, then steps again to see the result.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <gloamrest/combat/GyroCam.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Input.h>

namespace {

using gloam::Quaternion;
using gloam::Vector3;

constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "rotation": [0, 90, 0], "components": [{"type": "other::GyroCam"}]},
  {"name": "Canvas", "children": [
    {"name": "GyroOn", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Main Camera", "component": "other::GyroCam", "method": "StartGyro"}]}}]},
    {"name": "GyroOff", "components": [{"type": "UI::Button", "fields": {"onClick": [
      {"target": "Main Camera", "component": "other::GyroCam", "method": "AlignGyro"}]}}]}]}
]})";

const float kHalf = std::sqrt(0.5f);

// Compares component by component, so q and -q count as different although they are the same
// rotation. Expected values must carry the signs the conversion produces, such as the negative w
// below.
void ExpectQuaternion(Quaternion actual, Quaternion expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

class GyroCamTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    engine->LoadSceneFromText("gyro.json", kScene);
  }
  // The device's pose and motion, as the next frame sees them.
  void Device(Quaternion attitude, Vector3 rate) {
    engine->input().SetGyroAttitude(attitude);
    engine->input().SetGyroRotationRate(rate);
    engine->Step(kFrame);
  }
  gloam::Transform& Camera() { return engine->Find("Main Camera")->transform(); }

  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<gloam::Engine> engine;
};

TEST_F(GyroCamTest, StartSwitchesTheGyroscopeOnButLeavesTheCameraAlone) {
  const Quaternion initial = Camera().rotation();
  EXPECT_FALSE(gloam::Input::Gyroscope::enabled());
  Device(Quaternion::AngleAxis(30, {1, 0, 0}), {0.5f, -0.2f, 0.1f});
  EXPECT_TRUE(gloam::Input::Gyroscope::enabled());
  // Thirty frames of changing motion give a camera that follows by mistake time to move. The check
  // is for exact equality because nothing should write the rotation before StartGyro.
  for (int i = 0; i < 30; ++i) Device(Quaternion::AngleAxis(static_cast<float>(i), {0, 1, 0}), {1, 2, 3});
  EXPECT_EQ(Camera().rotation(), initial);
}

TEST_F(GyroCamTest, FollowsRateAndAttitudeScalarAfterStartGyro) {
  // Anchored at the identity for both the camera and the device.
  Camera().SetRotation(Quaternion::identity());
  Device(Quaternion::identity(), {});
  ASSERT_TRUE(engine->Press("Canvas/GyroOn"));
  Device(Quaternion::identity(), {0.1f, 0.2f, 0.3f});
  // d = (0.1, 0.2, 0.3, 1); converted: (0.1, 0.2, -0.3, -1); then normalised.
  const float n = std::sqrt(1.14f);
  // The squares sum to 0.01 + 0.04 + 0.09 + 1 = 1.14, so dividing by n gives unit length. The
  // scalar 1 is the w of the identity attitude.
  ExpectQuaternion(Camera().rotation(), {0.1f / n, 0.2f / n, -0.3f / n, -1 / n});
}

TEST_F(GyroCamTest, AtRestTheTargetIsTheAnchorTimesTheConvertedScaledConjugate) {
  // Camera yawed 90 degrees; device pitched 90 degrees when anchored and still there.
  const Quaternion device = Quaternion::AngleAxis(90, {1, 0, 0});
  // With no rate, only the attitude's w is left in d. Here the device is (h, 0, 0, h) with h =
  // sqrt(0.5), so w times its conjugate is h * (-h, 0, 0, h), the first value in the sum below.
  Device(device, {});
  engine->Press("Canvas/GyroOn");
  Device(device, {});
  // a.w * conj(g0) = (-0.5, 0, 0, 0.5) -> converted (-0.5, 0, 0, -0.5);
  // (0, h, 0, h) x that = h * (-0.5, -0.5, 0.5, -0.5), of length h.
  ExpectQuaternion(Camera().rotation(), {-0.5f, -0.5f, 0.5f, -0.5f});
}

TEST_F(GyroCamTest, AlignGyroStopsFollowingAndStraightensExactly) {
  Device(Quaternion::identity(), {});
  engine->Press("Canvas/GyroOn");
  Device(Quaternion::AngleAxis(20, {0, 0, 1}), {0.3f, 0.1f, 0});
  ASSERT_TRUE(engine->Press("Canvas/GyroOff"));
  // Read straight after the press with no Step between, so AlignGyro has to set the identity at
  // once, not ease towards it over later frames.
  EXPECT_EQ(Camera().rotation(), Quaternion::identity());
  for (int i = 0; i < 20; ++i) Device(Quaternion::AngleAxis(static_cast<float>(i * 3), {0, 1, 0}), {1, 1, 1});
  EXPECT_EQ(Camera().rotation(), Quaternion::identity());
}

TEST_F(GyroCamTest, StartGyroAgainReanchorsToTheCurrentPoses) {
  Device(Quaternion::identity(), {});
  engine->Press("Canvas/GyroOn");
  Device(Quaternion::identity(), {0.2f, 0, 0});
  engine->Press("Canvas/GyroOff");  // camera at identity now
  const Quaternion device = Quaternion::AngleAxis(90, {1, 0, 0});
  Device(device, {});
  engine->Press("Canvas/GyroOn");  // anchors: camera identity, device pitched
  Device(device, {});
  // (0,0,0,1) x convert(h * (-h, 0, 0, h)) = (-0.5, 0, 0, -0.5), normalised.
  ExpectQuaternion(Camera().rotation(), {-kHalf, 0, 0, -kHalf});
}

TEST_F(GyroCamTest, ADegenerateTargetKeepsTheLastPose) {
  Camera().SetRotation(Quaternion::identity());
  Device(Quaternion::identity(), {});
  engine->Press("Canvas/GyroOn");
  // Moves the camera off the identity first, so that keeping the last pose can be told apart from
  // a reset to the identity.
  Device(Quaternion::identity(), {0.1f, 0, 0});
  const Quaternion before = Camera().rotation();
  Device(Quaternion{0, 0, 0, 0}, {});  // w 0 and no rate: a zero quaternion has no direction
  EXPECT_EQ(Camera().rotation(), before);
}

}  // namespace
