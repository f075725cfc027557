#pragma once

#include <cstddef>
#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// A 2D shape as it stands in the world x-y plane (z is ignored).
struct Shape2D {
  enum class Kind : std::uint8_t { Box, Circle };
  Kind kind = Kind::Box;
  Vector2 center{};
  Vector2 axisX{1, 0};  // unit axes of a box, turned with its object
  Vector2 axisY{0, 1};
  Vector2 halfSize{};   // box
  float radius = 0;     // circle

  // Closed shapes: touching edges count as overlapping.
  static bool Overlap(const Shape2D& a, const Shape2D& b);
};

// A 2D physics shape that takes part in contacts while it is enabled on an
// active object. It stands at its object's world position plus `offset`; the
// object's world scale and its turn about z apply to the offset and the size.
class Collider2D : public Component {
public:
  Vector2 offset{};  // in the object's own space

  virtual Shape2D WorldShape() const = 0;
  bool Overlaps(const Collider2D& other) const { return Shape2D::Overlap(WorldShape(), other.WorldShape()); }

protected:
  void OnEnable() override;
  void OnDisable() override;

  Vector2 WorldCenter(Vector2& axisX, Vector2& axisY, Vector2& scale) const;

private:
  friend class Physics2D;
  std::size_t slot_ = static_cast<std::size_t>(-1);
  std::uint32_t epoch_ = 0;  // bumped each time the shape leaves the world
};

// A rectangle along its object's own x and y axes.
class BoxCollider2D : public Collider2D {
public:
  Vector2 size{1, 1};
  Shape2D WorldShape() const override;
  static void Reflect(TypeBuilder<BoxCollider2D>& t);
};

class CircleCollider2D : public Collider2D {
public:
  float radius = 0.5f;  // scaled by the larger of the object's x and y scales
  Shape2D WorldShape() const override;
  static void Reflect(TypeBuilder<CircleCollider2D>& t);
};

}  // namespace gloam
