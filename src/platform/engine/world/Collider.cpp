/*
 * Answers how far along a ray a capsule, sphere or box is hit, and keeps colliders registered with
 * the engine while they are enabled. Each Intersect places its shape in the world with the
 * transform's scale applied, and returns nothing when the ray misses or the hit lies past
 * maxDistance. The sphere and capsule maths rely on a unit ray direction, which also makes t a
 * distance.
 */
#include <gloamrest/engine/world/Collider.h>
#include "platform/engine/core/EngineAccess.h"

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {
namespace {

// Solves t*t + 2*b*t + cc = 0; the leading factor is 1 because the direction has unit length. From
// (0, 0, -5) along +z at a sphere of radius 1 at the origin, b = -5, cc = 24, disc = 1 and t = 4.
std::optional<float> RaySphere(const Ray& ray, Vector3 c, float r) {
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float cc = Vector3::Dot(oc, oc) - r * r;
  const float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  const float s = std::sqrt(disc);
  float t = -b - s;
  if (t < 0) t = -b + s;  // origin inside the sphere
  // Both roots are negative, so the sphere lies wholly behind the origin.
  if (t < 0) return std::nullopt;
  return t;
}

// Lets a sphere stay a sphere under uneven scale by following the largest axis: (1, -3, 2) gives
// 3.
float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

void Collider::OnEnable() { internal::EngineAccess::RegisterCollider(gameObject().engine(), *this); }
void Collider::OnDisable() { internal::EngineAccess::UnregisterCollider(gameObject().engine(), *this); }

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Field("center", &CapsuleCollider::center).Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
}

std::optional<float> CapsuleCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Transform& tr = transform();
  const Vector3 scale = tr.lossyScale();
  const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
  // The height includes both caps, so this is the distance from the middle to a cap's centre:
  // height 2 with r 0.5 gives 0.5. A height below the diameter gives 0, and the capsule becomes a
  // sphere.
  const float half = std::max(0.0f, height * std::fabs(scale.y) * 0.5f - r);
  const Vector3 mid = tr.TransformPoint(center);
  const Vector3 axis = tr.up();
  const Vector3 a = mid - axis * half;
  const Vector3 b = mid + axis * half;

  std::optional<float> best;
  auto consider = [&](std::optional<float> t) {
    if (t && *t <= maxDistance && (!best || *t < *best)) best = t;
  };
  consider(RaySphere(ray, a, r));
  consider(RaySphere(ray, b, r));
  // The body: an infinite cylinder around a-b, clipped to the segment.
  const Vector3 ab = b - a;
  const float abLen2 = Vector3::Dot(ab, ab);
  if (abLen2 > 1e-8f) {
    const Vector3 ao = ray.origin - a;
    const float dAb = Vector3::Dot(ray.direction, ab);
    const float aoAb = Vector3::Dot(ao, ab);
    // The quadratic for the cylinder side, multiplied through by abLen2 to avoid a division. When
    // qa is near 0 the ray runs along the axis and only the caps can be hit.
    const float qa = abLen2 - dAb * dAb;
    const float qb = abLen2 * Vector3::Dot(ao, ray.direction) - aoAb * dAb;
    const float qc = abLen2 * Vector3::Dot(ao, ao) - aoAb * aoAb - r * r * abLen2;
    const float disc = qb * qb - qa * qc;
    if (qa > 1e-8f && disc >= 0) {
      // qa is positive, so the roots come in rising order and the first one on the segment is the
      // nearer.
      for (float t : {(-qb - std::sqrt(disc)) / qa, (-qb + std::sqrt(disc)) / qa}) {
        if (t < 0) continue;
        // Position along the axis, scaled by the length of ab, so 0 is at a and abLen2 is at b.
        const float along = aoAb + t * dAb;
        if (along >= 0 && along <= abLen2) {
          consider(t);
          break;
        }
      }
    }
  }
  return best;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

std::optional<float> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Transform& tr = transform();
  auto t = RaySphere(ray, tr.TransformPoint(center), radius * MaxAbs(tr.lossyScale()));
  if (t && *t > maxDistance) return std::nullopt;
  return t;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

std::optional<float> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
  // Slab test in the box's own space (scale folded into the extents).
  const Transform& tr = transform();
  const Quaternion inv = tr.rotation().inverse();
  const Vector3 scale = tr.lossyScale();
  const Vector3 c = tr.TransformPoint(center);
  const Vector3 o = inv * (ray.origin - c);
  const Vector3 d = inv * ray.direction;
  const float ext[3] = {std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2, std::fabs(size.z * scale.z) / 2};
  const float os[3] = {o.x, o.y, o.z};
  const float ds[3] = {d.x, d.y, d.z};
  // Starting at 0 ignores whatever lies behind the origin, and a ray that starts inside the box
  // returns 0.
  float tMin = 0;
  float tMax = maxDistance;
  for (int i = 0; i < 3; ++i) {
    // Parallel to these two faces the division would fail; the ray can hit only if its origin lies
    // between them.
    if (std::fabs(ds[i]) < 1e-8f) {
      if (os[i] < -ext[i] || os[i] > ext[i]) return std::nullopt;
      continue;
    }
    float t1 = (-ext[i] - os[i]) / ds[i];
    float t2 = (ext[i] - os[i]) / ds[i];
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    // The ray leaves one pair of faces before it enters another, or the box begins past
    // maxDistance.
    if (tMin > tMax) return std::nullopt;
  }
  return tMin;
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::CapsuleCollider, "CapsuleCollider");
GLOAM_REGISTER_COMPONENT(gloam::SphereCollider, "SphereCollider");
GLOAM_REGISTER_COMPONENT(gloam::BoxCollider, "BoxCollider");
