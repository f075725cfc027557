/*
 * Walks an agent in a straight line across the x-z plane towards its destination, leaving its
 * height alone. SetDestination only records the goal; each call to Advance moves one step, sets
 * the velocity and, if asked, turns the agent. Disabling clears the velocity but keeps the
 * destination.
 */
#include <gloamrest/engine/world/NavMeshAgent.h>
#include "platform/engine/core/EngineAccess.h"

#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
  t.Field("speed", &NavMeshAgent::speed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("updateRotation", &NavMeshAgent::updateRotation);
}

void NavMeshAgent::OnEnable() {
  headingKnown_ = false;
  internal::EngineAccess::RegisterAgent(gameObject().engine(), *this);
}

void NavMeshAgent::OnDisable() {
  internal::EngineAccess::UnregisterAgent(gameObject().engine(), *this);
  velocity_ = {};
}

void NavMeshAgent::SetDestination(Vector3 destination) {
  destination_ = destination;
  hasDestination_ = true;
  headingKnown_ = false;
}

void NavMeshAgent::Warp(Vector3 position) { transform().SetPosition(position); }

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  const Vector3 p = transform().position();
  return std::hypot(destination_.x - p.x, destination_.z - p.z);
}

void NavMeshAgent::Advance(float dt) {
  // Cleared first, so an agent that is idle or has arrived shows no velocity.
  velocity_ = {};
  if (!hasDestination_ || dt <= 0) return;
  const Vector3 p = transform().position();
  const float dx = destination_.x - p.x;
  const float dz = destination_.z - p.z;
  const float distance = std::hypot(dx, dz);
  // The second test protects the divisions below when stoppingDistance is 0.
  if (distance <= stoppingDistance || distance < 1e-5f) return;
  // Capped to end at stoppingDistance: at speed 4 and dt 0.5, an agent 3 away that stops at 2
  // moves 1, not 2.
  const float step = std::min(speed * dt, distance - stoppingDistance);
  const float ux = dx / distance;
  const float uz = dz / distance;
  // An agent still exactly where its last step left it is on the same line, so its heading is
  // kept; working it out again from ever shorter offsets would let rounding turn it.
  const bool sameLine = headingKnown_ && p.x == stepEnd_.x && p.y == stepEnd_.y && p.z == stepEnd_.z;
  stepEnd_ = {p.x + ux * step, p.y, p.z + uz * step};
  transform().SetPosition(stepEnd_);
  velocity_ = {ux * speed, 0, uz * speed};
  if (!updateRotation) return;
  if (!sameLine) {
    // With x as the first argument the angle is measured from +z, so a move along +x gives 90
    // degrees.
    heading_ = Quaternion::AngleAxis(std::atan2(ux, uz) * Quaternion::kRadToDeg, Vector3::up());
    headingKnown_ = true;
  }
  transform().SetRotation(heading_);
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::NavMeshAgent, "NavMeshAgent");
