#pragma once

#include <cstddef>
#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A 2D shape as it stands in the world x-y plane (z is ignored), in world units.
struct Shape2D {
  /// Which of the fields below describe the shape.
  enum class Kind : std::uint8_t { Box, Circle };
  /// \copydoc Kind
  Kind kind = Kind::Box;
  /// The centre in world x and y.
  Vector2 center{};
  /// A box's unit x axis, turned with its object.
  Vector2 axisX{1, 0};
  /// A box's unit y axis, at a right angle to axisX.
  Vector2 axisY{0, 1};
  /// A box's half width and half height along its axes.
  Vector2 halfSize{};
  /// A circle's radius.
  float radius = 0;

  /// Whether the two shapes overlap. Shapes are closed: touching edges count.
  static bool Overlap(const Shape2D& a, const Shape2D& b);
};

/// A 2D physics shape: it takes part in contacts (see Physics2D) while it is
/// enabled on an active object. It stands at its object's world position plus
/// `offset`; the object's world scale and its turn about z apply to the
/// offset and the size.
class Collider2D : public Component {
public:
  /// From the object's position, in the object's own space.
  Vector2 offset{};

  /// The shape where it stands now, measured from the object's transform.
  virtual Shape2D worldShape() const = 0;
  /// Whether the two shapes overlap now (whether or not they take part in contacts).
  bool Overlaps(const Collider2D& other) const { return Shape2D::Overlap(worldShape(), other.worldShape()); }

protected:
  /// Joins the contacts; a subclass that overrides it calls this one.
  void OnEnable() override;
  /// Leaves the contacts, ending its pairs with exits; a subclass that overrides it calls this one.
  void OnDisable() override;

  /// The shape's centre in world x and y; sets its unit axes and the
  /// object's world x and y scale (absolute), for a subclass's worldShape().
  Vector2 WorldCenter(Vector2& axisX, Vector2& axisY, Vector2& scale) const;

private:
  friend class Physics2D;
  std::size_t slot_ = static_cast<std::size_t>(-1);
  std::uint32_t epoch_ = 0;  // bumped each time the shape leaves the world
};

/// A rectangle along its object's own x and y axes. Scene type name
/// "BoxCollider2D"; a negative size in scene data is a load error.
class BoxCollider2D : public Collider2D {
public:
  /// Width and height in the object's own space (its x and y scale apply).
  Vector2 size{1, 1};
  Shape2D worldShape() const override;
  /// Scene-data fields: offset, size.
  static void Reflect(TypeBuilder<BoxCollider2D>& t);
};

/// A circle. Scene type name "CircleCollider2D"; a negative radius in scene
/// data is a load error.
class CircleCollider2D : public Collider2D {
public:
  /// Scaled by the larger of the object's x and y scales.
  float radius = 0.5f;
  Shape2D worldShape() const override;
  /// Scene-data fields: offset, radius.
  static void Reflect(TypeBuilder<CircleCollider2D>& t);
};

}  // namespace gloam
