#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class SceneObject;
namespace scenedata {
struct Access;
}

/// The axes a move or turn is read along: the object's own, or the world's.
enum class Space { Self, World };

/// Position, rotation and scale of a scene object relative to its parent, in world units
/// and degrees. The world values are kept and worked out again only after this transform
/// or one above it changed, so reading them every frame is cheap. Part of its object: it
/// lives exactly as long.
class Transform {
public:
  /// Made by its SceneObject.
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  /// The object it places.
  SceneObject& gameObject() const { return *owner_; }
  /// The parent object's transform, or null for a root.
  Transform* parent() const;

  /// Position, rotation and scale relative to the parent (for a root: the world's).
  Vector3 localPosition() const { return localPosition_; }
  /// Sets the local position.
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  /// Rotation relative to the parent.
  Quaternion localRotation() const { return localRotation_; }
  /// Sets the local rotation.
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Changed();
  }
  /// Scale relative to the parent, (1, 1, 1) at first.
  Vector3 localScale() const { return localScale_; }
  /// Sets the local scale.
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }
  /// The local rotation as Euler angles in degrees, each in [0, 360).
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  /// Sets the local rotation from Euler angles in degrees.
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  /// Position in the world.
  Vector3 position() const {
    if (stale_) Refresh();
    return worldPosition_;
  }
  /// Places the object at a world position (its local position follows from its parent's).
  void SetPosition(Vector3 world);
  /// Rotation in the world.
  Quaternion rotation() const {
    if (stale_) Refresh();
    return worldRotation_;
  }
  /// Turns the object to a world rotation (its local rotation follows from its parent's).
  void SetRotation(Quaternion world);
  /// The world rotation as Euler angles in degrees (z, then x, then y).
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  /// Sets the world rotation from Euler angles in degrees.
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// The scale in the world: the local scales multiplied down from the root.
  Vector3 lossyScale() const {
    if (stale_) Refresh();
    return worldScale_;
  }

  /// The object's own +x, +y and +z axes in the world (unit length).
  Vector3 right() const { return rotation() * Vector3::right(); }
  /// The object's +y in the world.
  Vector3 up() const { return rotation() * Vector3::up(); }
  /// The object's +z in the world.
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  /// Moves by `delta` world units, read along the object's own axes (Self) or the world's.
  void Translate(Vector3 delta, Space space = Space::Self);
  /// Turns by Euler angles in degrees, about the object's own axes (Self) or the world's.
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  /// Turns +z towards a world point, +y as close to `worldUp` as it can. A target at the
  /// object's own position: nothing changes.
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

  /// A point from this object's space to the world's (position, rotation and scale).
  Vector3 TransformPoint(Vector3 local) const;
  /// A world point into this object's space; an axis of scale 0 gives 0 on that axis.
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// A direction from this object's space to the world's, and back (rotation only).
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  /// A world direction into this object's space (rotation only).
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

private:
  // A new parent changes the world values.
  friend class SceneObject;
  friend struct scenedata::Access;

  // Marks the world values of this transform and everything under it stale.
  void Changed();
  void Refresh() const;

  SceneObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  // Stale here means stale in every child too, so marking stops at one.
  mutable bool stale_ = true;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_ = Vector3::one();
};

}  // namespace gloam
