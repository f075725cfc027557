/*
 * Turns screen points into world rays and world points into screen points, from the camera's
 * transform, its vertical field of view and the current screen size. The two conversions share the
 * same tangent and aspect scaling, so a change to one must be mirrored in the other. Enabling or
 * disabling a camera notifies the engine, which Camera::main asks for the main one.
 */
#include <gloamrest/engine/world/Camera.h>
#include "platform/engine/core/EngineAccess.h"

#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Physics.h>

namespace gloam {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView).Field("nearClipPlane", &Camera::nearClipPlane);
}

void Camera::OnEnable() { internal::EngineAccess::CameraChanged(gameObject().engine()); }
void Camera::OnDisable() { internal::EngineAccess::CameraChanged(gameObject().engine()); }

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  const Engine& engine = gameObject().engine();
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  const float tanHalf = std::tan(fieldOfView * 0.5f * Quaternion::kDegToRad);
  // Maps pixels to -1..1 with 0 in the middle: on a screen 800 wide, x = 600 gives 0.5.
  const float nx = (screenPoint.x / w) * 2 - 1;
  const float ny = (screenPoint.y / h) * 2 - 1;
  // A point on the plane one unit ahead. With a 90 degree field on an 800 by 400 screen, the right
  // edge lies at x = 2.
  const Vector3 local{nx * tanHalf * (w / h), ny * tanHalf, 1};
  return Ray{transform().position(), (transform().rotation() * local).normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Engine& engine = gameObject().engine();
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  const float tanHalf = std::tan(fieldOfView * 0.5f * Quaternion::kDegToRad);
  const Vector3 local = transform().rotation().inverse() * (world - transform().position());
  // A point level with the camera has no projection, and the divisions below need a depth that is
  // not near zero.
  if (std::fabs(local.z) < 1e-6f) return {w / 2, h / 2, 0};
  const float nx = local.x / (local.z * tanHalf * (w / h));
  const float ny = local.y / (local.z * tanHalf);
  // z is the depth along the view direction, negative for a point behind the camera.
  return {(nx + 1) / 2 * w, (ny + 1) / 2 * h, local.z};
}

Camera* Camera::main() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->mainCamera() : nullptr;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Engine::Current().Raycast(ray, hit, maxDistance);
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::Camera, "Camera");
