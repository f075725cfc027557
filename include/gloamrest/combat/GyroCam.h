#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// Turns the camera with the phone's motion once a button switches it on.
class GyroCam : public gloam::Component {
public:
  // Button targets.
  void StartGyro();
  void AlignGyro();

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
