#pragma once

#include <limits>

#include <gloamrest/engine/world/Collider.h>

namespace gloam {

/// What a ray pick hit.
struct RaycastHit {
  /// The shape hit; null before the first hit.
  Collider* collider = nullptr;
  /// Where the ray met the shape, in world space.
  Vector3 point{};
  /// How far along the ray, in world units for a unit direction.
  float distance = 0;
  /// The object the shape is on. Only after a hit: undefined on an empty result.
  SceneObject& gameObject() const { return collider->gameObject(); }
};

/// Ray picks against the 3D collision shapes of this thread's engine.
class Physics {
public:
  /// The nearest live shape along the ray within `maxDistance`: fills `hit`
  /// and returns true. Returns false and leaves `hit` as it was when nothing
  /// is hit. Of two shapes at the same distance, the earlier enabled wins.
  /// Throws std::logic_error when no engine runs on this thread.
  static bool Raycast(const Ray& ray, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity());
};

}  // namespace gloam
