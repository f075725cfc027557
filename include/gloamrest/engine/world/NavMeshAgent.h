#pragma once

#include <cstddef>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// Walks its object over the ground plane (world x and z; its height is
/// kept) towards a destination, turning to face where it goes. The headless
/// arena is open ground, so the path is the straight line. Agents advance
/// after the frame's routines, by the frame's game time: a time scale of 0
/// holds them, and a disabled agent stands. Scene type name "NavMeshAgent".
class NavMeshAgent : public Component {
public:
  /// World units per second of game time.
  float speed = 3.5f;
  /// Stops this far from the destination, in world units (0: on it).
  float stoppingDistance = 0.0f;
  /// Whether the agent turns its object about y to face its way.
  bool updateRotation = true;

  /// Where to walk to; its height is ignored. The agent sets off in the next
  /// advance and walks there for as long as it is enabled.
  void SetDestination(Vector3 destination);
  /// The latest destination given, or the origin before any.
  Vector3 destination() const { return destination_; }
  /// True once a destination was given, also after arriving there.
  bool hasPath() const { return hasDestination_; }
  /// Puts the agent's object at `position` at once. The destination stays: an
  /// agent with one walks on from there.
  void Warp(Vector3 position);
  /// The distance on the ground (x and z) to the destination, in world units;
  /// 0 without one.
  float remainingDistance() const;
  /// World units per second on the ground in the latest advance; zero when it
  /// stood (arrived, no destination, frozen time or disabled).
  Vector3 velocity() const { return velocity_; }

  /// Scene-data fields: speed, stoppingDistance, updateRotation.
  static void Reflect(TypeBuilder<NavMeshAgent>& t);

protected:
  /// Joins the agents the engine advances.
  void OnEnable() override;
  /// Leaves them and stands (zero velocity).
  void OnDisable() override;

private:
  friend class Engine;
  // One step of `dt` seconds of game time; the engine calls it for every live agent.
  void Advance(float dt);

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
