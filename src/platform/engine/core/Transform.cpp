/*
 * Keeps a local pose and a cached world pose for each object. Setting a world value converts it to
 * local space through the parent, then Changed marks the cache stale down the tree. Refresh
 * rebuilds the cache from the parent's world values and the local ones.
 */
#include <gloamrest/engine/core/Transform.h>

#include <gloamrest/engine/core/SceneObject.h>

namespace gloam {
namespace {

Vector3 Scaled(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vector3 Divided(Vector3 a, Vector3 b) {
  // An axis scaled to zero cannot be inverted; it gives 0 instead of infinity or NaN.
  auto safe = [](float n, float d) { return d == 0 ? 0.0f : n / d; };
  return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}

}  // namespace

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::Changed() {
  // Relies on the rule that everything below a stale transform is stale already, so repeated
  // changes do not walk the subtree again.
  if (stale_) return;
  stale_ = true;
  for (std::size_t i = 0; i < owner_->childCount(); ++i) owner_->GetChild(i)->transform().Changed();
}

void Transform::Refresh() const {
  if (const Transform* p = parent()) {
    worldPosition_ = p->TransformPoint(localPosition_);
    worldRotation_ = p->rotation() * localRotation_;
    worldScale_ = Scaled(p->lossyScale(), localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  stale_ = false;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Changed();
}

void Transform::SetRotation(Quaternion world) {
  const Transform* p = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ = p ? p->rotation().inverse() * world : world;
  Changed();
}

void Transform::Translate(Vector3 delta, Space space) {
  SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  // The side of the product picks the axes: on the right the turn is about the object's own axes,
  // on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  const Vector3 f = (worldTarget - position()).normalized();
  // A target at the object's own position gives no direction, so the rotation stays as it was.
  if (f.magnitude() < 1e-6f) return;
  Vector3 r = Vector3::Cross(worldUp, f).normalized();
  // Looking straight along worldUp leaves the cross product empty; the fixed right axis stands in.
  if (r.magnitude() < 1e-6f) r = Vector3::right();
  const Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  Quaternion q;
  // Each branch divides by a component that is well away from zero. Looking along -z with y up
  // gives r = (-1,0,0) and u = (0,1,0), so the trace is -1 and m11 is largest: s is 4 and q is (0,
  // 1, 0, 0), a half turn about y.
  const float trace = m00 + m11 + m22;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 local) const { return position() + rotation() * Scaled(lossyScale(), local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes TransformPoint in reverse order: move, turn, then scale. With position x 1, no turn and
  // scale 2, world x 5 gives local x 2.
  return Divided(rotation().inverse() * (world - position()), lossyScale());
}

}  // namespace gloam
