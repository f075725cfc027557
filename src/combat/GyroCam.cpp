#include <gloamrest/combat/GyroCam.h>

#include <cmath>

#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace other {

using Gyro = gloam::Input::Gyroscope;

void GyroCam::Start() {
  initialRotation = transform().rotation();
  Gyro::setEnabled(true);
  gyroInitialRotation = Gyro::attitude();
}

void GyroCam::StartGyro() {
  initialRotation = transform().rotation();
  gyroInitialRotation = Gyro::attitude();
  gyroEnabled = true;
}

void GyroCam::AlignGyro() {
  gyroEnabled = false;
  transform().SetRotation(gloam::Quaternion::identity());
}

gloam::Quaternion GyroCam::ConvertRotation(gloam::Quaternion q) { return {q.x, q.y, -q.z, -q.w}; }

void GyroCam::Update() {
  if (!gyroEnabled) return;
  const gloam::Quaternion inv = gyroInitialRotation.inverse();
  const gloam::Vector3 r = Gyro::rotationRateUnbiased();
  const gloam::Quaternion a = Gyro::attitude();
  // The vector part is the rotation rate; only w comes from the attitude.
  const gloam::Quaternion d{r.x, r.y, r.z, a.w};
  const gloam::Quaternion rel = inv * d;
  const gloam::Quaternion c = ConvertRotation(rel);
  const gloam::Quaternion q = initialRotation * c;
  // The product is not of unit length in general; a rotation must be.
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(length > 1e-6f) || !std::isfinite(length)) return;  // no direction to turn to: keep the pose
  transform().SetRotation({q.x / length, q.y / length, q.z / length, q.w / length});
}

void GyroCam::Reflect(gloam::TypeBuilder<GyroCam>& t) {
  t.Method("StartGyro", &GyroCam::StartGyro).Method("AlignGyro", &GyroCam::AlignGyro);
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::GyroCam, "other::GyroCam");
