#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/world/Collider.h>

namespace gloam {

// A perspective camera looking along its object's +z. Screen points are in
// pixels with (0, 0) at the bottom left, as touch input gives them.
class Camera : public Component {
public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;

  // The ray from the camera through a screen point.
  Ray ScreenPointToRay(Vector3 screenPoint) const;
  // Pixels, and in z the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;

  // The enabled camera tagged "MainCamera", or null.
  static Camera* main();

  static void Reflect(TypeBuilder<Camera>& t);

protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace gloam
