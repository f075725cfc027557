#pragma once

#include <cstddef>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// Walks its object over the ground plane (world x and z) towards a
// destination, turning to face where it goes. The headless arena is open
// ground, so the path is the straight line. Agents advance after the frame's
// routines.
class NavMeshAgent : public Component {
public:
  float speed = 3.5f;             // world units per second of game time
  float stoppingDistance = 0.0f;  // stops this far from the destination
  bool updateRotation = true;

  void SetDestination(Vector3 destination);
  Vector3 destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }
  // Puts the agent (and its object) at `position` at once.
  void Warp(Vector3 position);
  float remainingDistance() const;
  Vector3 velocity() const { return velocity_; }

  // One step of `dt` seconds; the engine calls it for every live agent.
  void Advance(float dt);

  static void Reflect(TypeBuilder<NavMeshAgent>& t);

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class Engine;
  Vector3 destination_{};
  Vector3 velocity_{};
  // The heading of the straight line, worked out when the line changes: a new
  // destination, or the agent moved by something else than its own step.
  Quaternion heading_{};
  Vector3 stepEnd_{};
  bool headingKnown_ = false;
  bool hasDestination_ = false;
  std::size_t slot_ = static_cast<std::size_t>(-1);
};

}  // namespace gloam
