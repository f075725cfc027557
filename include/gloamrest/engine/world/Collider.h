#pragma once

#include <cstddef>
#include <optional>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A 3D collision shape: what ray picks hit. Only enabled shapes on active
// objects take part.
class Collider : public Component {
public:
  Vector3 center{};  // in the object's own space

  // Distance along the ray to the first hit, if any, within `maxDistance`.
  virtual std::optional<float> Intersect(const Ray& ray, float maxDistance) const = 0;

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class Engine;
  std::size_t slot_ = static_cast<std::size_t>(-1);
};

// A capsule standing along the object's own y axis.
class CapsuleCollider : public Collider {
public:
  float radius = 0.5f;
  float height = 2.0f;
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

class SphereCollider : public Collider {
public:
  float radius = 0.5f;
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  static void Reflect(TypeBuilder<SphereCollider>& t);
};

// A box aligned with the object's own axes.
class BoxCollider : public Collider {
public:
  Vector3 size = Vector3::one();
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
  static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace gloam
