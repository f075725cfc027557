#pragma once

#include <cstddef>
#include <optional>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A half line in world space, as ray picks take it.
struct Ray {
  /// Where the ray starts, in world space.
  Vector3 origin;
  /// Unit length: distances along the ray are then world units. A longer or
  /// shorter direction scales every distance a pick reports.
  Vector3 direction;
  /// The point `distance` along the ray.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A 3D collision shape: what ray picks (Physics::Raycast, the gaze pointer,
/// a host aiming a tap) hit. Only enabled shapes on active objects take part;
/// the object's world position, rotation and scale apply.
class Collider : public Component {
public:
  /// The shape's centre in the object's own space (scaled and turned with it).
  Vector3 center{};

  /// The distance along the ray (world units for a unit direction) to where
  /// it first meets the shape, if that is within `maxDistance`; empty when
  /// it misses. A ray starting inside a box hits at 0; one starting inside a
  /// sphere or capsule hits where it leaves.
  virtual std::optional<float> Intersect(const Ray& ray, float maxDistance) const = 0;

protected:
  /// Joins the ray picks; a subclass that overrides it calls this one.
  void OnEnable() override;
  /// Leaves the ray picks; a subclass that overrides it calls this one.
  void OnDisable() override;

private:
  friend class Engine;
  std::size_t slot_ = static_cast<std::size_t>(-1);
};

/// A capsule standing along the object's own y axis: a cylinder with round
/// ends. Scene type name "CapsuleCollider".
class CapsuleCollider : public Collider {
public:
  /// World units before scale; scaled by the larger of the object's x and z scales.
  float radius = 0.5f;
  /// The whole height, ends included, before the object's y scale; a height
  /// below twice the radius makes a sphere.
  float height = 2.0f;
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  /// Scene-data fields: center, radius, height.
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

/// A sphere. Scene type name "SphereCollider".
class SphereCollider : public Collider {
public:
  /// World units before scale; scaled by the largest of the object's scales.
  float radius = 0.5f;
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  /// Scene-data fields: center, radius.
  static void Reflect(TypeBuilder<SphereCollider>& t);
};

/// A box aligned with the object's own axes. Scene type name "BoxCollider".
class BoxCollider : public Collider {
public:
  /// Edge lengths in the object's own space (its scale applies).
  Vector3 size = Vector3::one();
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  /// Scene-data fields: center, size.
  static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace gloam
