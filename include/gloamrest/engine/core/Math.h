#pragma once

#include <cmath>

namespace gloam {

/// A 2D point or offset: screen pixels for input and widgets, world units for 2D shapes.
struct Vector2 {
  float x = 0;  ///< zero by default
  float y = 0;  ///< zero by default

  /// Part by part.
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  /// Part by part.
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  /// Scaled.
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  /// Exact equality.
  friend constexpr bool operator==(Vector2, Vector2) = default;
};

/// A 3D point or direction in world units (y up, z forward), or Euler angles in degrees.
struct Vector3 {
  float x = 0;  ///< zero by default
  float y = 0;  ///< zero by default
  float z = 0;  ///< zero by default

  /// (0,0,0), (1,1,1) and the unit axes +x, +y, +z.
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  /// (1, 1, 1).
  static constexpr Vector3 one() { return {1, 1, 1}; }
  /// +x.
  static constexpr Vector3 right() { return {1, 0, 0}; }
  /// +y.
  static constexpr Vector3 up() { return {0, 1, 0}; }
  /// +z.
  static constexpr Vector3 forward() { return {0, 0, 1}; }

  /// Length.
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  /// The same direction at length 1; the zero vector for one shorter than 1e-6.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-6f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  /// The distance between two points.
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  /// Dot and cross products (Cross follows the left-handed axes: right x up = forward).
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// The cross product.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  /// `current` moved towards `target` by at most `maxDelta`, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 d = target - current;
    const float m = d.magnitude();
    if (m <= maxDelta || m < 1e-6f) return target;
    return current + d * (maxDelta / m);
  }

  /// Part by part.
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  /// Part by part.
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  /// Negated.
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  /// Scaled.
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  /// Scaled.
  friend constexpr Vector3 operator*(float s, Vector3 a) { return a * s; }
  /// Divided (s must not be 0).
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  /// Adds in place.
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  /// Subtracts in place.
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  /// Exact equality.
  friend constexpr bool operator==(Vector3, Vector3) = default;
};

/// Unit quaternion. Euler angles are in degrees, applied z, then x, then y
/// (the convention of the common engines, so scene data reads as designers expect).
/// The default one is the identity (no turn).
struct Quaternion {
  float x = 0;  ///< the vector part: the axis times sin(angle / 2)
  float y = 0;  ///< as x
  float z = 0;  ///< as x
  float w = 1;  ///< the scalar part: cos(angle / 2)

  /// No turn.
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  /// A turn of `degrees` about `axis`, which may have any length but 0 (a zero axis gives
  /// a quaternion that is not of unit length).
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    const float half = degrees * 0.5f * kDegToRad;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }
  /// The turn of Euler angles in degrees: z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
           AngleAxis(zDeg, Vector3::forward());
  }
  /// As Euler(x, y, z), from a vector of degrees.
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

  /// The Euler angles in degrees, each in [0, 360); at x = ±90 the z turn is folded into y.
  Vector3 eulerAngles() const {
    // Inverse of Euler(): y * x * z order.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    if (std::fabs(sinX) >= 0.9999f) {
      ex = std::copysign(90.0f, sinX);
      ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
      ez = 0;
    } else {
      ex = std::asin(sinX) * kRadToDeg;
      ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
      ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }

  /// The opposite turn (the conjugate: right for unit quaternions).
  Quaternion inverse() const { return {-x, -y, -z, w}; }
  /// `a * b` turns by b, then by a; `q * v` turns the vector.

  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// The vector turned by q.
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
  }
  /// Exact equality of the four parts.
  friend constexpr bool operator==(Quaternion, Quaternion) = default;

  /// Degrees to radians and back.
  static constexpr float kDegToRad = 3.14159265358979f / 180.0f;
  /// Radians to degrees.
  static constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
};

}  // namespace gloam
