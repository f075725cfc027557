#pragma once

#include <gloamrest/engine/core/Math.h>

namespace gloam {

class SceneObject;
namespace scenedata {
struct Access;
}

enum class Space { Self, World };

// Position, rotation and scale of a scene object relative to its parent.
// The world values are kept and worked out again only after this transform
// or one above it changed.
class Transform {
public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Changed();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const {
    if (stale_) Refresh();
    return worldPosition_;
  }
  void SetPosition(Vector3 world);
  Quaternion rotation() const {
    if (stale_) Refresh();
    return worldRotation_;
  }
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const {
    if (stale_) Refresh();
    return worldScale_;
  }

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  // Moves by `delta`, read along the object's own axes (Self) or the world's.
  void Translate(Vector3 delta, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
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
