/*
 * Builds flat world shapes from collider components and decides whether two of them overlap.
 * worldShape combines the offset, size and transform into a Shape2D with a world centre, unit axes
 * and scaled extents; Shape2D::Overlap then picks the test that suits the two kinds. Shapes that
 * just touch count as overlapping. Colliders are registered with the engine's 2D physics while
 * they are enabled.
 */
#include <gloamrest/engine/world/Collider2D.h>

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {
namespace {

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Half the width of a box seen along the unit axis `n`.
float Reach(const Shape2D& box, Vector2 n) {
  return box.halfSize.x * std::fabs(Dot(box.axisX, n)) + box.halfSize.y * std::fabs(Dot(box.axisY, n));
}

// Two boxes are apart exactly when a gap shows along one of their four edge directions. For
// aligned boxes of half width 1 with centres 3 apart in x, 3 > 1 + 1, so they do not overlap.
bool BoxBox(const Shape2D& a, const Shape2D& b) {
  const Vector2 d = b.center - a.center;
  for (Vector2 n : {a.axisX, a.axisY, b.axisX, b.axisY})
    if (std::fabs(Dot(d, n)) > Reach(a, n) + Reach(b, n)) return false;
  return true;
}

bool CircleBox(const Shape2D& circle, const Shape2D& box) {
  const Vector2 d = circle.center - box.center;
  const float lx = Dot(d, box.axisX);
  const float ly = Dot(d, box.axisY);
  // Clamping gives the box point nearest the circle's centre, and ex and ey lead from it to that
  // centre. With half size (1, 1) and a centre at (3, 0) they are 2 and 0, so a radius of 2 just
  // touches. Both are 0 when the centre is inside.
  const float ex = lx - std::clamp(lx, -box.halfSize.x, box.halfSize.x);
  const float ey = ly - std::clamp(ly, -box.halfSize.y, box.halfSize.y);
  return ex * ex + ey * ey <= circle.radius * circle.radius;
}

bool CircleCircle(const Shape2D& a, const Shape2D& b) {
  const Vector2 d = b.center - a.center;
  const float r = a.radius + b.radius;
  return Dot(d, d) <= r * r;
}

}  // namespace

bool Shape2D::Overlap(const Shape2D& a, const Shape2D& b) {
  if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxBox(a, b);
  if (a.kind == Kind::Circle && b.kind == Kind::Circle) return CircleCircle(a, b);
  // CircleBox wants the circle first, so a mixed pair is swapped when needed.
  return a.kind == Kind::Circle ? CircleBox(a, b) : CircleBox(b, a);
}

void Collider2D::OnEnable() { gameObject().engine().physics2D().Register(*this); }
void Collider2D::OnDisable() { gameObject().engine().physics2D().Unregister(*this); }

// Returns the centre and fills the three references. The scale loses its sign, so a mirrored
// object still gets positive extents.
Vector2 Collider2D::WorldCenter(Vector2& axisX, Vector2& axisY, Vector2& scale) const {
  const Transform& tr = transform();
  const Vector3 right = tr.rotation() * Vector3::right();
  const float length = std::sqrt(right.x * right.x + right.y * right.y);
  // Turned edge-on to the plane: fall back to the world axes.
  axisX = length > 1e-6f ? Vector2{right.x / length, right.y / length} : Vector2{1, 0};
  // A quarter turn of axisX keeps the axes perpendicular and of unit length, which Reach and
  // CircleBox depend on.
  axisY = {-axisX.y, axisX.x};
  const Vector3 s = tr.lossyScale();
  scale = {std::fabs(s.x), std::fabs(s.y)};
  const Vector3 c = tr.TransformPoint({offset.x, offset.y, 0});
  return {c.x, c.y};
}

Shape2D BoxCollider2D::worldShape() const {
  Shape2D shape;
  Vector2 scale;
  shape.kind = Shape2D::Kind::Box;
  shape.center = WorldCenter(shape.axisX, shape.axisY, scale);
  shape.halfSize = {std::fabs(size.x) * scale.x / 2, std::fabs(size.y) * scale.y / 2};
  return shape;
}

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
  t.Field("offset", &BoxCollider2D::offset).Field("size", &BoxCollider2D::size);
  t.Check([](const BoxCollider2D& c) -> std::string {
    return c.size.x < 0 || c.size.y < 0 ? "a box's size cannot be negative" : "";
  });
}

Shape2D CircleCollider2D::worldShape() const {
  Shape2D shape;
  Vector2 scale;
  shape.kind = Shape2D::Kind::Circle;
  shape.center = WorldCenter(shape.axisX, shape.axisY, scale);
  // A circle stays round under uneven scale by taking the larger factor: radius 1 with scale (2,
  // 3) gives 3.
  shape.radius = std::fabs(radius) * std::max(scale.x, scale.y);
  return shape;
}

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
  t.Field("offset", &CircleCollider2D::offset).Field("radius", &CircleCollider2D::radius);
  t.Check([](const CircleCollider2D& c) -> std::string {
    return c.radius < 0 ? "a circle's radius cannot be negative" : "";
  });
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::BoxCollider2D, "BoxCollider2D");
GLOAM_REGISTER_COMPONENT(gloam::CircleCollider2D, "CircleCollider2D");
