#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/media/DrawView.h>
#include "BodyPose.h"
#include "DrawList.h"
#include "MotionClock.h"

namespace gloam {
class Camera;
class Engine;
class SceneObject;
}  // namespace gloam

namespace gloamrest::frontend {

class WorldFeedback;

// The colour each kind of thing is drawn in, by its tag, so that tests and
// players can tell the kinds apart.
struct KindLook {
  std::string_view tag;
  Colour body;
};
// Plain, left jumper, right jumper, boss, telekinetic, health pickup.
const std::vector<KindLook>& KindLooks();
Colour BodyColour(std::string_view tag);

// Draws the scene through the main camera: sky and ground, the walls, shadows,
// every shape the camera sees (zombies by kind, with limbs posed by what
// they do; pickups) and the particle effects far to near, then the player's
// hands and their energy; with a feedback, also the hands' moves, the
// pointer's trail, the pop-ups and the shake of a hit. Every point
// goes through the camera's own WorldToScreenPoint, and each shape is drawn
// from the collision shape that ray picks test, so a tap lands on what is drawn
// there.
class WorldDrawer {
public:
  void Draw(gloam::Engine& engine, const gloam::DrawView& view, DrawList& out, const WorldFeedback* feedback = nullptr);

private:
  struct Projected {
    float x, y, z;  // window pixels (top left origin) and distance in front
  };
  Projected Project(gloam::Vector3 world) const;
  // A convex polygon in world space, cut at the near plane.
  void Polygon(const gloam::Vector3* points, int count, Colour color);
  void Capsule(gloam::Vector3 a, gloam::Vector3 b, float radius, Colour color, int segments = 12, int rings = 3);
  void Cone(gloam::Vector3 base, gloam::Vector3 apex, float radius, Colour color);
  void Box(gloam::Vector3 center, gloam::Quaternion rotation, gloam::Vector3 half, Colour color);
  // A disc facing the camera: `radius` in world units.
  void Billboard(gloam::Vector3 at, float radius, Colour inner, Colour outer);
  float Lit(gloam::Vector3 normal) const;

  void Backdrop(gloam::Engine& engine);
  void Zombie(const gloam::DrawView::Shape& shape);
  // One body part, in the zombie's drawing order.
  struct Part {
    gloam::Vector3 a, b;
    float radius;
    Colour color;
    int segments, rings;
    float distance;  // from the eye, for far to near
  };
  void Parts(Part* parts, int count);
  void Pickup(const gloam::DrawView::Shape& shape);
  void Particles(const gloam::DrawView::Effect& effect, double time);
  void Shadow(const gloam::DrawView::Effect& effect);
  void Hands(gloam::Engine& engine, const gloam::DrawView& view);
  void DrawTrail();
  void DrawPopUps();

  DrawList* out_ = nullptr;
  const gloam::Camera* camera_ = nullptr;
  float height_ = 0;
  float width_ = 0;
  float near_ = 0.3f;
  float focal_ = 1;  // pixels per world unit at distance 1
  gloam::Vector3 eye_{};
  PointF shake_{};  // pixels the world is moved by this frame
  const WorldFeedback* feedback_ = nullptr;
  double now_ = 0;  // game time of the frame
  MotionLengths lengths_;
  MotionClock motions_;
  // Each particle system's scatter, numbered in the order systems come into
  // sight, so that the same match draws the same sparks on every run.
  struct Scatter {
    float seed;
    std::uint64_t seenAt;  // the frame it was last drawn in
  };
  std::unordered_map<const gloam::SceneObject*, Scatter> scatters_;
  std::uint64_t frame_ = 0;
  std::uint32_t scattersMade_ = 0;
  std::vector<Projected> scratch_;
  std::vector<gloam::Vector3> points_;
  std::vector<gloam::Vector3> normals_;
};

}  // namespace gloamrest::frontend
