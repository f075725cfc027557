#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/world/Collider.h>

namespace gloam {

/// A perspective camera looking along its object's +z, its image filling the
/// owning engine's screen. Screen points are in pixels of that screen as it
/// is now (Engine::screenWidth() by screenHeight(), EngineOptions' size or the
/// latest SetResolution), with (0, 0) at the bottom left, as touch and mouse
/// input take them. They are not the 1920x1080 reference pixels of widget
/// layouts (ui::Rect); the two agree only while the screen is 1920x1080.
/// Scene type name "Camera".
class Camera : public Component {
public:
  /// The vertical field of view in degrees (usual values 40 to 90); the
  /// horizontal one follows from the screen's aspect ratio.
  float fieldOfView = 60.0f;
  /// Kept for scene data; rays start at the camera's position, not here.
  float nearClipPlane = 0.3f;

  /// The ray from the camera's position through a screen point in pixels of
  /// the current screen (z is ignored), in world space with a unit direction.
  /// Points off the screen give rays outside the view; nothing is clamped.
  Ray ScreenPointToRay(Vector3 screenPoint) const;
  /// Where a world point shows: x and y in pixels of the current screen, z the
  /// distance in world units in front of the camera along its view axis. A
  /// point behind the camera has a negative z and its x and y mean nothing
  /// (check z > 0 before aiming at it); a point in the camera's own plane gives
  /// the screen centre with z 0.
  Vector3 WorldToScreenPoint(Vector3 world) const;

  /// The main camera of this thread's engine (see Engine::mainCamera()): the
  /// first active, enabled camera tagged "MainCamera", or null when there is
  /// none or no engine runs on this thread.
  static Camera* main();

  /// Scene-data fields: fieldOfView, nearClipPlane.
  static void Reflect(TypeBuilder<Camera>& t);

protected:
  /// The main camera is looked up again.
  void OnEnable() override;
  /// The main camera is looked up again.
  void OnDisable() override;
};

}  // namespace gloam
