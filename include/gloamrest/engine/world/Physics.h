#pragma once

#include <limits>

#include <gloamrest/engine/world/Collider.h>

namespace gloam {

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{};
  float distance = 0;
  SceneObject& gameObject() const { return collider->gameObject(); }
};

// Ray picks against the current engine's 3D collision shapes.
class Physics {
public:
  // The first shape along the ray; false when nothing is hit.
  static bool Raycast(const Ray& ray, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity());
};

}  // namespace gloam
