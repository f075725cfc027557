#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// Turns the camera with the phone's gyroscope once a button switches it on. On "Main Camera" in
/// the game scenes, pressed through "Canvas/GyroButton" and "Canvas/AlignGyroButton". Switches the
/// gyroscope on at its first step.
class GyroCam : public gloam::Component {
public:
  /// Takes the camera's and the device's present attitude as the reference and follows the device
  /// from the next frame.
  void StartGyro();
  /// Stops following and turns the camera back to the identity rotation.
  void AlignGyro();

  /// Scene data: the bindable StartGyro and AlignGyro.
  static void Reflect(gloam::TypeBuilder<GyroCam>& t);

protected:
  void Start() override;
  void Update() override;

private:
  static gloam::Quaternion ConvertRotation(gloam::Quaternion q);

  gloam::Quaternion initialRotation{};
  gloam::Quaternion gyroInitialRotation{};
  bool gyroEnabled = false;
};

}  // namespace other
