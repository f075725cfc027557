/*
 * Turns one frame of the 3D scene into flat coloured triangles and text, back to front, since the
 * order of painting is what decides what covers what. Draw first takes the camera, the output
 * list, the sizes, the clocks and the shake into members; the helpers read those, so they only
 * work after it has set them. Backdrop goes first, then shadows, then bodies and particles merged
 * by depth, then the hands, and last the swipe trail and pop-up words. The solid shapes end in
 * Polygon or in quads of already projected corners, and both leave out what lies nearer than
 * near_.
 */
#include "WorldDrawer.h"

#include <algorithm>
#include <cmath>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/world/Camera.h>
#include "Paint2D.h"
#include "WorldFeedback.h"

namespace gloamrest::frontend {
namespace {

using gloam::Quaternion;
using gloam::Vector3;
using paint::Rgba;

constexpr float kTau = 6.2831853f;

// A vector too short to have a direction gives straight up instead of a division by nearly zero.
// Zombie relies on this for shapes whose two ends coincide.
Vector3 Normalized(Vector3 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : Vector3{0, 1, 0};
}

// Two unit vectors across `axis`.
void Across(Vector3 axis, Vector3& e1, Vector3& e2) {
  // The helper must not be nearly parallel to the axis, or the cross product shrinks to nothing.
  // An upright axis (y of 0.9 or more either way) therefore uses x as helper, any other uses y.
  const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
  e1 = Normalized(Vector3::Cross(axis, helper));
  // Needs no normalizing as long as the axis is a unit vector: it is then the product of two
  // perpendicular unit vectors.
  e2 = Vector3::Cross(axis, e1);
}

// A stable pseudo-random number in [0, 1) for decoration that must not flicker.
float Hash(float x, float y) {
  const float s = std::sin(x * 12.9898f + y * 78.233f) * 43758.5453f;
  // Subtracting the floor, not truncating, keeps the result at 0 or above for negative s too: -2.3
  // gives 0.7.
  return s - std::floor(s);
}

struct Scenery {
  Colour skyTop, skyHorizon, groundA, groundB, far;
  enum class Skyline { Trees, Hills, Water } skyline;
};

// Matches the whole scene name; any other name falls through to the tree scenery at the end.
Scenery SceneryOf(const std::string& scene) {
  if (scene == "wintergame")
    return {Rgba(0.32f, 0.42f, 0.62f), Rgba(0.78f, 0.84f, 0.92f), Rgba(0.86f, 0.90f, 0.95f), Rgba(0.78f, 0.83f, 0.90f),
            Rgba(0.55f, 0.62f, 0.74f), Scenery::Skyline::Hills};
  if (scene == "watergame")
    return {Rgba(0.10f, 0.30f, 0.55f), Rgba(0.55f, 0.78f, 0.90f), Rgba(0.85f, 0.76f, 0.52f), Rgba(0.79f, 0.69f, 0.45f),
            Rgba(0.12f, 0.42f, 0.62f), Scenery::Skyline::Water};
  return {Rgba(0.08f, 0.10f, 0.22f), Rgba(0.62f, 0.46f, 0.42f), Rgba(0.24f, 0.36f, 0.18f), Rgba(0.20f, 0.31f, 0.15f),
          Rgba(0.07f, 0.16f, 0.10f), Scenery::Skyline::Trees};
}

// Picks the colour from words in the texture's name, and the first match wins, so a name with both
// Red and death is red. No texture, or a name with none of the words, gives blue.
Colour EnergyColour(const gloam::Texture* texture) {
  const std::string_view name = texture ? std::string_view(texture->name) : std::string_view();
  if (name.find("Red") != std::string_view::npos || name.find("red") != std::string_view::npos)
    return Rgba(1.0f, 0.25f, 0.15f);
  if (name.find("Black") != std::string_view::npos || name.find("black") != std::string_view::npos)
    return Rgba(0.16f, 0.08f, 0.22f);
  if (name.find("death") != std::string_view::npos) return Rgba(0.62f, 0.04f, 0.06f);
  return Rgba(0.25f, 0.70f, 1.0f);
}

// Climbs to the topmost ancestor. An object without a parent is its own root, and null gives null,
// which is why the callers test the result.
const gloam::SceneObject* Root(const gloam::SceneObject* o) {
  while (o && o->parent()) o = o->parent();
  return o;
}

}  // namespace

const std::vector<KindLook>& KindLooks() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::vector<KindLook> looks{
      {"Zombie", Rgba(0.40f, 0.72f, 0.28f)},             // plain: moss green
      {"ZombieJump", Rgba(0.96f, 0.50f, 0.10f)},         // left jumper: orange
      {"ZombieJumpRight", Rgba(0.96f, 0.86f, 0.18f)},    // right jumper: yellow
      {"ZombieBoss", Rgba(0.74f, 0.08f, 0.14f)},         // boss: crimson
      {"ZombieTelekinesis", Rgba(0.62f, 0.30f, 0.94f)},  // telekinetic: violet
      {"Hp", Rgba(0.98f, 0.94f, 0.95f)},                 // health pickup: white
  };
  return looks;
}

// The tag must match exactly; a tag that is not in the table gets a neutral grey, so an unknown
// kind is still drawn.
Colour BodyColour(std::string_view tag) {
  for (const KindLook& k : KindLooks())
    if (k.tag == tag) return k.body;
  return Rgba(0.55f, 0.55f, 0.58f);
}

// Flips y, because the camera counts up from the bottom and the draw list down from the top: at
// height 600 a y of 500 becomes 100. The shake moves only x and y. z stays the depth, which
// callers compare with near_ before they trust x and y.
WorldDrawer::Projected WorldDrawer::Project(Vector3 world) const {
  const Vector3 s = camera_->WorldToScreenPoint(world);
  return {s.x + shake_.x, height_ - s.y + shake_.y, s.z};
}

// Ranges from 0.5, for faces turned away from the light, to 1, for those facing it squarely. The
// normal must have unit length, or the brightness leaves that range.
float WorldDrawer::Lit(Vector3 n) const {
  static const Vector3 light = Normalized({-0.45f, 0.8f, -0.5f});
  return 0.5f + 0.5f * std::max(0.0f, Vector3::Dot(n, light));
}

// Corners must go around a convex outline in order, because the result is filled as a fan from its
// first corner. There is no culling here: callers that want back faces left out test for that
// themselves.
void WorldDrawer::Polygon(const Vector3* points, int count, Colour color) {
  // Sutherland-Hodgman against the near plane; depth is linear along an edge.
  Vector3 clipped[16];
  int n = 0;
  // An edge adds at most two points, so stopping at 15 keeps the writes inside the 16 slots.
  for (int i = 0; i < count && n < 15; ++i) {
    const Vector3 p = points[i];
    const Vector3 q = points[(i + 1) % count];
    const float zp = Project(p).z;
    const float zq = Project(q).z;
    const bool inP = zp >= near_;
    const bool inQ = zq >= near_;
    if (inP) clipped[n++] = p;
    // Adds the point where the edge crosses the plane. With near_ at 1, zp at 0 and zq at 4 the
    // factor is 0.25, a quarter of the way from p to q. One end is in and the other out, so zq -
    // zp cannot be zero.
    if (inP != inQ) clipped[n++] = p + (q - p) * ((near_ - zp) / (zq - zp));
  }
  // Nothing is left when the whole polygon lies nearer than the plane.
  if (n < 3) return;
  const Projected first = Project(clipped[0]);
  Projected prev = Project(clipped[1]);
  for (int i = 2; i < n; ++i) {
    const Projected next = Project(clipped[i]);
    paint::Tri(*out_, {first.x, first.y}, {prev.x, prev.y}, {next.x, next.y}, color);
    prev = next;
  }
}

// Draws a tube with round ends, or a ball when a and b coincide, since the band between the two
// equators then has no height. It fills points_, normals_ and scratch_ anew on each call, with the
// same index for the same corner in all three.
void WorldDrawer::Capsule(Vector3 a, Vector3 b, float radius, Colour color, int segments, int rings) {
  Vector3 axis = b - a;
  axis = axis.magnitude() > 1e-5f ? Normalized(axis) : Vector3{0, 1, 0};
  Vector3 e1, e2;
  Across(axis, e1, e2);
  // Rings from the bottom pole to the top pole; the equator twice (bottom and
  // top end) makes the cylinder between them.
  const int ringCount = 2 * rings + 2;
  // The upper limit is the size of the array below; fewer than 3 sides would enclose nothing.
  segments = std::clamp(segments, 3, 32);
  // Each direction around once, not once per ring: bodies have many parts.
  Vector3 around[32];
  for (int j = 0; j < segments; ++j) {
    const float lon = kTau * static_cast<float>(j) / static_cast<float>(segments);
    around[j] = e1 * std::cos(lon) + e2 * std::sin(lon);
  }
  points_.clear();
  normals_.clear();
  for (int k = 0; k < ringCount; ++k) {
    const bool top = k > rings;
    // Repeats the equator's step for the first ring of the top end. With rings at 2 the six rings
    // have steps 0, 1, 2, 2, 3, 4, which are latitudes -90, -45, 0, 0, 45 and 90 degrees.
    const int step = top ? k - 1 : k;  // 0 .. 2 * rings
    const float lat = (static_cast<float>(step) / static_cast<float>(2 * rings) - 0.5f) * (kTau / 2);
    const float cosLat = std::cos(lat);
    const Vector3 lift = axis * std::sin(lat);
    for (int j = 0; j < segments; ++j) {
      const Vector3 n = around[j] * cosLat + lift;
      normals_.push_back(n);
      points_.push_back((top ? b : a) + n * radius);
    }
  }
  scratch_.clear();
  // Projected once per corner, because neighbouring quads share corners.
  for (const Vector3& p : points_) scratch_.push_back(Project(p));
  for (int k = 0; k + 1 < ringCount; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int i00 = k * segments + j;
      // The remainder joins the last side back to the first.
      const int i01 = k * segments + (j + 1) % segments;
      const int i10 = (k + 1) * segments + j;
      const int i11 = (k + 1) * segments + (j + 1) % segments;
      const Vector3 n = Normalized(normals_[i00] + normals_[i01] + normals_[i10] + normals_[i11]);
      const Vector3 mid = (points_[i00] + points_[i11]) * 0.5f;
      // The body is closed and convex, so its far side is hidden by the near one; dropping it also
      // means the quads of one capsule need no sorting.
      if (Vector3::Dot(n, eye_ - mid) <= 0) continue;  // faces away
      const Colour c = paint::Shade(color, Lit(n));
      const Projected& p00 = scratch_[i00];
      const Projected& p01 = scratch_[i01];
      const Projected& p10 = scratch_[i10];
      const Projected& p11 = scratch_[i11];
      // A corner nearer than the plane has no usable screen position, so such a quad goes through
      // the slower Polygon, which clips it from the world points. The corners are passed around
      // the outline, hence i11 before i10.
      if (p00.z < near_ || p01.z < near_ || p10.z < near_ || p11.z < near_) {
        const Vector3 quad[4] = {points_[i00], points_[i01], points_[i11], points_[i10]};
        Polygon(quad, 4, c);
        continue;
      }
      paint::Quad(*out_, {p00.x, p00.y}, {p01.x, p01.y}, {p11.x, p11.y}, {p10.x, p10.y}, c, c);
    }
  }
}

// Draws the eight sloping sides only; the base stays open, which does not show where it is sunk
// into a head, as the horns and crest are.
void WorldDrawer::Cone(Vector3 base, Vector3 apex, float radius, Colour color) {
  const Vector3 axis = Normalized(apex - base);
  Vector3 e1, e2;
  Across(axis, e1, e2);
  constexpr int kSides = 8;
  for (int j = 0; j < kSides; ++j) {
    const float l0 = kTau * static_cast<float>(j) / kSides;
    const float l1 = kTau * static_cast<float>(j + 1) / kSides;
    const Vector3 p0 = base + (e1 * std::cos(l0) + e2 * std::sin(l0)) * radius;
    const Vector3 p1 = base + (e1 * std::cos(l1) + e2 * std::sin(l1)) * radius;
    Vector3 n = Normalized(Vector3::Cross(p1 - p0, apex - p0));
    // The cross product may point either way, so it is turned to point away from the base's
    // centre; culling and light both depend on that.
    if (Vector3::Dot(n, p0 - base) < 0) n = -n;
    if (Vector3::Dot(n, eye_ - p0) <= 0) continue;
    const Vector3 tri[3] = {p0, p1, apex};
    Polygon(tri, 3, paint::Shade(color, Lit(n)));
  }
}

// h holds half sizes along the box's own axes. A face is painted only if the eye is on its outer
// side, which leaves at most three, and those never overlap on screen.
void WorldDrawer::Box(Vector3 c, Quaternion rotation, Vector3 h, Colour color) {
  const Vector3 ax[3] = {rotation * Vector3{1, 0, 0}, rotation * Vector3{0, 1, 0}, rotation * Vector3{0, 0, 1}};
  const float ext[3] = {h.x, h.y, h.z};
  for (int i = 0; i < 3; ++i) {
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 n = ax[i] * side;
      const Vector3 fc = c + n * ext[i];
      if (Vector3::Dot(n, eye_ - fc) <= 0) continue;
      // The other two axes span the face: for i at 0 they are axes 1 and 2, for i at 2 they are 0
      // and 1.
      const Vector3 u = ax[(i + 1) % 3] * ext[(i + 1) % 3];
      const Vector3 v = ax[(i + 2) % 3] * ext[(i + 2) % 3];
      const Vector3 quad[4] = {fc - u - v, fc + u - v, fc + u + v, fc - u + v};
      Polygon(quad, 4, paint::Shade(color, Lit(n)));
    }
  }
}

void WorldDrawer::Billboard(Vector3 at, float radius, Colour inner, Colour outer) {
  const Projected p = Project(at);
  if (p.z < near_) return;
  // Size on screen shrinks with depth: a radius of 0.5 at depth 10 with focal_ at 600 gives 30
  // pixels. The near_ test above keeps the divisor positive.
  const float r = radius * focal_ / p.z;
  if (r < 0.5f) return;
  paint::Disc(*out_, {p.x, p.y}, r, r, inner, outer, r > 12 ? 20 : 10);
}

void WorldDrawer::Backdrop(gloam::Engine& engine) {
  const Scenery look = SceneryOf(engine.activeScene().name());
  const float w = static_cast<float>(engine.screenWidth());
  // Sky, down to the horizon (where a far point of the ground lands).
  const float horizon = std::clamp(Project(eye_ + Vector3{0, 0, 1000}).y, 0.0f, height_);
  // Runs two pixels past the horizon so that no gap shows where the two rectangles meet.
  paint::Rect(*out_, {0, 0, w, horizon + 2}, look.skyTop, look.skyHorizon);
  paint::Rect(*out_, {0, horizon, w, height_ - horizon}, look.far);

  // The stretch of ground to cover when the scene has no walls; otherwise the outermost walls set
  // it.
  float left = 0;
  float right = 50;
  if (const gloam::SceneObject* walls = engine.Find("Walls"); walls && walls->childCount() > 0) {
    left = 1e9f;
    right = -1e9f;
    for (std::size_t i = 0; i < walls->childCount(); ++i) {
      const float x = walls->GetChild(i)->transform().position().x;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // The ground: a checkerboard fading into the distance, so depth reads at a glance.
  constexpr float kTile = 3;
  constexpr float kFar = 96;
  // Rounded down to a whole tile so that tile edges stay on multiples of 3: a left wall at 5 gives
  // -19, which becomes -21.
  const float x0 = std::floor((left - 24) / kTile) * kTile;
  const float x1 = right + 24;
  for (float z = -6; z < kFar; z += kTile) {
    // No haze up to z 10, then a steady rise. At z 54 it is about 0.51, so the tile takes about 36
    // percent of the far colour.
    const float fog = std::clamp((z - 10) / (kFar - 10), 0.0f, 1.0f);
    for (float x = x0; x < x1; x += kTile) {
      // Compared with zero and not with one, because the remainder of a negative odd sum is -1.
      const bool dark = (static_cast<int>(std::floor(x / kTile)) + static_cast<int>(std::floor(z / kTile))) % 2 != 0;
      const Colour c = paint::Mix(dark ? look.groundB : look.groundA, look.far, fog * 0.7f);
      const Vector3 quad[4] = {{x, 0, z}, {x + kTile, 0, z}, {x + kTile, 0, z + kTile}, {x, 0, z + kTile}};
      Polygon(quad, 4, c);
    }
  }
  // The skyline at the far edge.
  for (float x = x0 - 40; x < x1 + 40; x += 4) {
    // Between 3 and 8 high and fixed by x, so the outline is the same in each frame. The shades
    // below use a different second number, so that they do not follow the height.
    const float hgt = 3 + 5 * Hash(x, 1);
    if (look.skyline == Scenery::Skyline::Trees) {
      const Vector3 tri[3] = {{x - 2.5f, 0, kFar}, {x + 2.5f, 0, kFar}, {x, hgt + 3, kFar}};
      Polygon(tri, 3, paint::Shade(look.far, 0.7f + 0.3f * Hash(x, 2)));
    } else if (look.skyline == Scenery::Skyline::Hills) {
      const Vector3 tri[3] = {{x - 7, 0, kFar}, {x + 7, 0, kFar}, {x, hgt, kFar}};
      Polygon(tri, 3, paint::Shade(look.far, 1.1f + 0.2f * Hash(x, 2)));
    }
  }
  if (look.skyline == Scenery::Skyline::Water) {
    // Starts 20 short of the far edge and is painted after the tiles, so it covers the last of
    // them and forms a shore.
    const Vector3 sea[4] = {{x0 - 200, 0.01f, kFar - 20}, {x1 + 200, 0.01f, kFar - 20}, {x1 + 200, 0.01f, kFar + 200},
                            {x0 - 200, 0.01f, kFar + 200}};
    Polygon(sea, 4, look.far);
  }
  // The walls the zombies are swiped into.
  if (const gloam::SceneObject* walls = engine.Find("Walls")) {
    for (std::size_t i = 0; i < walls->childCount(); ++i) {
      const Vector3 p = walls->GetChild(i)->transform().position();
      // Only x comes from the wall object. The box itself is fixed: from the ground to 2.8 high,
      // and from z -6 to 34.
      Box({p.x, 1.4f, 14}, Quaternion::identity(), {0.6f, 1.4f, 20}, Rgba(0.50f, 0.47f, 0.44f));
    }
  }
}

void WorldDrawer::Parts(Part* parts, int count) {
  // Far to near, so that an arm in front of the chest covers it.
  std::sort(parts, parts + count, [](const Part& x, const Part& y) { return x.distance > y.distance; });
  for (int i = 0; i < count; ++i) Capsule(parts[i].a, parts[i].b, parts[i].radius, parts[i].color, parts[i].segments, parts[i].rings);
}

// Poses a figure inside the pick shape and paints it as capsules, then adds the marks of its kind
// and the eyes. The later pieces go over the body, whatever their own distance.
void WorldDrawer::Zombie(const gloam::DrawView::Shape& s) {
  const std::string& tag = s.object->tag();
  const Colour body = BodyColour(tag);
  const gloam::Transform& tr = s.object->transform();
  const Vector3 up = Normalized(s.b - s.a);  // straight up for a sphere
  const Vector3 fwd = tr.forward();
  const Vector3 side = tr.right();
  const float r = s.radius;
  const float height = (s.b - s.a).magnitude() + 2 * r;
  // The pick shape is wide; the body keeps its kind's build inside it.
  const float girth = std::clamp((r / height) / 0.25f, 0.6f, 1.6f);
  const Vector3 feet = s.a - up * r;

  // What it does: its controller's state, and a knock order carrying it off.
  const auto* zombie = s.object->GetComponent<AI::Zombie>();
  const auto* animator = s.object->GetComponent<gloam::Animator>();
  const bool flying = zombie && (zombie->Left || zombie->Right || zombie->All);
  const ZombieMotion motion = animator ? MotionOf(animator->currentState(), flying) : ZombieMotion::Stand;
  // Bodies that came together still step out of time with each other: by
  // where each was first seen, so that a seed's match looks the same each run.
  const float phase = 3 * Hash(feet.x * 3.1f + feet.z, feet.z);
  float seconds = static_cast<float>(motions_.Seconds(s.object, static_cast<int>(motion), now_, phase));
  // Only these motions get the personal offset; the others run from their own start, so that none
  // of their beginning is skipped.
  if (motion == ZombieMotion::Walk || motion == ZombieMotion::Dance || motion == ZombieMotion::Stand ||
      motion == ZombieMotion::Attack)
    seconds += motions_.Phase(s.object);
  // A Right order carries it along its own left (it faces the player).
  const float flySide = zombie && zombie->Right ? -1.0f : 1.0f;
  const ZombiePose pose = PoseZombie(motion, seconds, lengths_, flySide);

  // Pose points are fractions of the body's height, measured from the feet: with height 2, a y of
  // 0.5 lies 1 above the ground contact.
  auto at = [&](Vector3 v) { return feet + side * (v.x * height) + up * (v.y * height) + fwd * (v.z * height); };
  // Radii are fractions of the height as well, widened by girth. The distance is taken from the
  // middle of the part to the eye and is what Parts sorts by.
  auto part = [&](Vector3 a, Vector3 b, float radius, Colour color, int segments, int rings) {
    const Vector3 wa = at(a);
    const Vector3 wb = at(b);
    return Part{wa, wb, radius * height * girth, color, segments, rings, ((wa + wb) * 0.5f - eye_).magnitude()};
  };
  // Far bodies are a few pixels tall: fewer sides are enough there.
  const bool small = s.depth > 0 && height * focal_ / s.depth < 80;
  const int round = small ? 6 : 12;
  const int rings = small ? 1 : 2;
  const int limb = small ? 5 : 7;
  const Colour skin = paint::Shade(body, 1.0f);
  const Colour limbs = paint::Shade(body, 0.92f);
  const Colour legs = paint::Shade(body, 0.85f);
  // The size must agree with the count given to Parts below. The head and the last part, the hips,
  // have equal ends and so come out as balls.
  Part parts[11] = {
      part(pose.pelvis, pose.neck, 0.135f, body, round, rings),
      part(pose.head, pose.head, pose.headRadius, skin, round, rings),
      part(pose.shoulder[0], pose.elbow[0], 0.05f, limbs, limb, 1),
      part(pose.elbow[0], pose.hand[0], 0.04f, limbs, limb, 1),
      part(pose.shoulder[1], pose.elbow[1], 0.05f, limbs, limb, 1),
      part(pose.elbow[1], pose.hand[1], 0.04f, limbs, limb, 1),
      part(pose.hip[0], pose.knee[0], 0.075f, legs, limb, 1),
      part(pose.knee[0], pose.foot[0], 0.065f, legs, limb, 1),
      part(pose.hip[1], pose.knee[1], 0.075f, legs, limb, 1),
      part(pose.knee[1], pose.foot[1], 0.065f, legs, limb, 1),
      part(pose.pelvis - Vector3{0, 0.02f, 0}, pose.pelvis - Vector3{0, 0.02f, 0}, 0.135f, legs, round - 2, 1),
  };
  Parts(parts, 11);

  // The head's own axes, which follow a tumble or a fall.
  const Vector3 head = at(pose.head);
  const float hr = pose.headRadius * height * girth;
  const Vector3 headUp = Normalized(head - at(pose.neck));
  // Takes out the share of the body's forward that runs along the head, so that the two axes are
  // square to each other.
  Vector3 headFwd = fwd - headUp * Vector3::Dot(fwd, headUp);
  // With the head tipped along the body's forward, hardly anything is left to normalize and the
  // direction would jump about; the body's side axis then supplies it.
  headFwd = headFwd.magnitude() > 0.2f ? Normalized(headFwd) : Normalized(Vector3::Cross(side, headUp));
  const Vector3 headSide = Normalized(Vector3::Cross(headUp, headFwd));

  if (tag == "ZombieBoss") {
    // Horns.
    for (float k : {-1.0f, 1.0f}) {
      const Vector3 base = head + headSide * (k * 0.55f * hr) + headUp * (0.55f * hr);
      Cone(base, base + headUp * (0.9f * hr) + headSide * (k * 0.45f * hr), 0.22f * hr, Rgba(0.92f, 0.88f, 0.74f));
    }
  } else if (tag == "ZombieJump" || tag == "ZombieJumpRight") {
    // A crest leaning to the side the jumper leaps from.
    const float k = tag == "ZombieJump" ? -1.0f : 1.0f;
    const Vector3 base = head + headUp * (0.6f * hr);
    // Leans along the body's side, not the head's, so it keeps showing the jump direction when the
    // head tilts.
    Cone(base, base + headUp * (0.9f * hr) + side * (k * 0.9f * hr), 0.4f * hr, paint::Shade(body, 0.8f));
  } else if (tag == "ZombieTelekinesis") {
    // A floating halo.
    constexpr int kSegments = 16;
    const Vector3 c = head + headUp * (hr * 1.5f);
    for (int j = 0; j < kSegments; ++j) {
      const float l0 = kTau * static_cast<float>(j) / kSegments;
      const float l1 = kTau * static_cast<float>(j + 1) / kSegments;
      const Vector3 d0 = headSide * std::cos(l0) + headFwd * std::sin(l0);
      const Vector3 d1 = headSide * std::cos(l1) + headFwd * std::sin(l1);
      // A flat ring from 0.7 to 1.05 head radii. Polygon does not cull, so it shows from above and
      // from below.
      const Vector3 quad[4] = {c + d0 * (0.7f * hr), c + d1 * (0.7f * hr), c + d1 * (1.05f * hr), c + d0 * (1.05f * hr)};
      Polygon(quad, 4, Rgba(0.55f, 0.95f, 1.0f));
    }
  }
  // Eyes, on the side the head faces.
  const Colour eye = tag == "ZombieBoss"           ? Rgba(1.0f, 0.85f, 0.2f)
                        : tag == "ZombieTelekinesis" ? Rgba(0.6f, 1.0f, 1.0f)
                                                     : Rgba(1.0f, 0.25f, 0.2f);
  for (float k : {-1.0f, 1.0f}) {
    const Vector3 p = head + headFwd * (hr * 0.92f) + headSide * (k * 0.36f * hr) + headUp * (0.12f * hr);
    // Nothing else hides the eyes, so without this test they would show through the back of the
    // head.
    if (Vector3::Dot(headFwd, eye_ - p) > 0) Billboard(p, 0.16f * hr, eye, eye);
  }
}

void WorldDrawer::Pickup(const gloam::DrawView::Shape& s) {
  Capsule(s.a, s.b, s.radius, BodyColour("Hp"), 12, 3);
  // The cross is laid out in screen pixels around the projected lower end, so it faces the viewer
  // however the pickup is turned.
  const Projected p = Project(s.a);
  if (p.z < near_) return;
  const float r = s.radius * focal_ / p.z;
  const Colour red = Rgba(0.88f, 0.08f, 0.10f);
  paint::Rect(*out_, {p.x - r * 0.16f, p.y - r * 0.6f, r * 0.32f, r * 1.2f}, red);
  paint::Rect(*out_, {p.x - r * 0.6f, p.y - r * 0.16f, r * 1.2f, r * 0.32f}, red);
}

void WorldDrawer::Particles(const gloam::DrawView::Effect& e, double time) {
  const Colour c = EnergyColour(e.texture);
  // The seed is made when an effect object is first seen and then kept, so its sparks hold their
  // paths from frame to frame. Draw drops the entry once a frame passes without it.
  auto [it, fresh] = scatters_.try_emplace(e.object, Scatter{0, frame_});
  // Spreads consecutive effects apart: the first three get 0, 940 and 883.
  if (fresh) it->second.seed = static_cast<float>((scattersMade_++ * 7919u) % 997u);
  it->second.seenAt = frame_;
  const float seed = it->second.seed;
  const float size = std::max(0.08f, e.size * 0.35f);
  for (int i = 0; i < 14; ++i) {
    const float fi = static_cast<float>(i);
    // Each spark's age from 0 to 1, repeating about every 1.1 seconds; the hash staggers them so
    // they do not all burst together.
    const float t = static_cast<float>(std::fmod(time * 0.9 + Hash(fi, seed), 1.0));
    const float ang = kTau * Hash(fi, seed + 1);
    const Vector3 dir{std::cos(ang), 0.6f + Hash(fi, seed + 2), std::sin(ang)};
    // Starts one unit above the effect, flies outward along dir and is pulled down with the square
    // of its age.
    const Vector3 at = e.position + Vector3{0, 1, 0} + dir * (0.3f + 1.4f * t) - Vector3{0, 1.2f * t * t, 0};
    Billboard(at, size * (1 - 0.6f * t), paint::WithAlpha(c, 1 - t * 0.7f), paint::WithAlpha(c, 0.2f));
  }
}

void WorldDrawer::Shadow(const gloam::DrawView::Effect& e) {
  const gloam::SceneObject* owner = e.object->parent();
  const float radius = owner && owner->CompareTag("ZombieBoss") ? 1.3f : 0.7f;
  // Height is not taken from the effect, so the shadow stays on the ground when its owner leaves
  // it.
  const Vector3 c{e.position.x, 0.02f, e.position.z};
  constexpr int kSegments = 14;
  Vector3 ring[kSegments];
  for (int j = 0; j < kSegments; ++j) {
    const float l = kTau * static_cast<float>(j) / kSegments;
    ring[j] = c + Vector3{std::cos(l) * radius * 1.2f, 0, std::sin(l) * radius};
  }
  // Clipping against one plane adds at most one corner to a convex outline, so these 14 become 15
  // at most and fit Polygon's buffer.
  Polygon(ring, kSegments, Rgba(0, 0, 0, 0.38f));
}

// Paints the glow before the arms and fists, so the light shows around them and not over them.
// Hands that are absent or inactive get no glow either.
void WorldDrawer::Hands(gloam::Engine& engine, const gloam::DrawView& view) {
  const gloam::SceneObject* hands = engine.Find("Hands");
  if (!hands || !hands->activeInHierarchy()) return;
  const Vector3 h = hands->transform().position();
  const HandsPose pose = feedback_ ? PoseHands(feedback_->handsMove(), feedback_->handsSeconds(), lengths_)
                                   : PoseHands(HandsMove::Rest, static_cast<float>(now_), lengths_);
  const Vector3 fists[2] = {h + Vector3{-0.75f, -0.35f, 0} + pose.fist[0], h + Vector3{0.75f, -0.35f, 0} + pose.fist[1]};
  // The energy glows around the fists; a flare makes it bigger.
  for (const auto& e : view.effects()) {
    if (!e.particles) continue;
    const gloam::SceneObject* root = Root(e.object);
    // The counterpart of the test in Draw, which leaves these effects out of its depth merge so
    // that they are painted only here, around the fists.
    if (!root || root->name() != "Energy") continue;
    const Colour c = EnergyColour(e.texture);
    for (const Vector3& f : fists) Billboard(f, e.size * 2.0f, paint::WithAlpha(c, 0.75f), paint::WithAlpha(c, 0.0f));
  }
  const Colour skin = Rgba(0.86f, 0.68f, 0.55f);
  for (int i = 0; i < 2; ++i) {
    const Vector3& f = fists[i];
    const float k = i == 0 ? -1.0f : 1.0f;
    Capsule(f + Vector3{k * 0.25f, -0.9f, -1.1f}, f, 0.2f, Rgba(0.25f, 0.25f, 0.32f), 10, 2);
    Capsule(f, f, 0.3f, skin, 12, 3);
  }
}

// Needs feedback_, so Draw calls it only when there is one. Points are already in screen pixels,
// and the fade runs on real time, not on the game time the poses use.
void WorldDrawer::DrawTrail() {
  const SwipeTrail& trail = feedback_->trail();
  const auto& points = trail.points();
  const double now = feedback_->realNow();
  const float width = std::max(3.0f, height_ * 0.014f);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // This point begins a new stroke, so no line may join it to the one before.
    if (points[i].starts) continue;
    const SwipeTrail::Point& a = points[i - 1];
    const SwipeTrail::Point& b = points[i];
    const float k = SwipeTrail::Strength(b, now);
    if (k <= 0) continue;
    // A soft glow, then a bright core, both thinning as they fade.
    paint::Line(*out_, {a.x, a.y}, {b.x, b.y}, width * (0.6f + 1.6f * k), Rgba(0.55f, 0.85f, 1.0f, 0.3f * k));
    paint::Line(*out_, {a.x, a.y}, {b.x, b.y}, width * (0.3f + 0.7f * k), Rgba(1.0f, 1.0f, 1.0f, 0.9f * k));
    // Covers the notch where two segments meet at an angle.
    paint::Disc(*out_, {b.x, b.y}, width * (0.15f + 0.35f * k), Rgba(1.0f, 1.0f, 1.0f, 0.9f * k), 10);
  }
}

// Needs feedback_ as well. A word either has a fixed screen place or is projected from the world,
// in which case it is skipped while behind the near plane.
void WorldDrawer::DrawPopUps() {
  const double now = feedback_->realNow();
  for (const PopUps::PopUp& p : feedback_->popUps().live()) {
    const PopUps::Look look = PopUps::LookAt(now - p.born);
    float x = p.at.x;
    float y = p.at.y;
    if (!p.onScreen) {
      // Over the head of what it tells of.
      const float lift = p.tone == PopUps::Tone::Boss ? 4.0f : 2.4f;
      const Projected q = Project(p.at + Vector3{0, lift, 0});
      if (q.z < near_) continue;
      x = q.x;
      y = q.y;
    }
    // Screen y grows downward, so subtracting lifts the word; rise is a fraction of the screen
    // height.
    y -= look.rise * height_;
    // Sizes in steps, so the painter renders a few sizes of each word.
    const float scale = std::round(look.scale * 10) / 10;
    // At height 720 a scale of 1.23 is rounded to 1.2 and gives 43.2 pixels; small screens keep at
    // least 12.
    const float size = std::max(12.0f, height_ * 0.05f * scale);
    const Colour colour = p.tone == PopUps::Tone::Boss    ? Rgba(1.0f, 0.78f, 0.22f, look.alpha)
                             : p.tone == PopUps::Tone::Coins ? Rgba(1.0f, 0.92f, 0.30f, look.alpha)
                                                             : Rgba(1.0f, 0.93f, 0.88f, look.alpha);
    const gloam::Vector2 at = PopUps::OnScreen({x, y}, p.text.size(), size, width_, height_);
    x = at.x;
    y = at.y;
    TextRun run;
    run.text = p.text;
    run.size = size;
    run.color = colour;
    run.box = {x - size * 4, y - size * 0.75f, size * 8, size * 1.5f};
    out_->AddText(run);
  }
}

// Without a camera it returns before adding anything to the list. The view's shapes and effects
// must each come sorted far to near, since they are merged here and not sorted. The feedback may
// be null: there is then no shake, trail or pop-up, and time comes from the engine.
void WorldDrawer::Draw(gloam::Engine& engine, const gloam::DrawView& view, DrawList& out, const WorldFeedback* feedback) {
  camera_ = view.camera();
  if (!camera_) return;
  out_ = &out;
  feedback_ = feedback;
  height_ = static_cast<float>(engine.screenHeight());
  width_ = static_cast<float>(engine.screenWidth());
  now_ = feedback ? feedback->gameNow() : engine.time();
  lengths_ = feedback ? feedback->lengths() : MotionLengths{};
  const gloam::Vector2 shake = feedback ? feedback->shake() : gloam::Vector2{};
  // Both directions scale by the height, so a shake is equally strong sideways on a wide screen:
  // 0.01 at height 720 is 7.2 pixels.
  shake_ = {shake.x * height_, shake.y * height_};
  near_ = std::max(0.05f, camera_->nearClipPlane);
  // Pixels that one unit covers at depth 1: height 720 with a 60 degree view gives about 624.
  focal_ = (height_ / 2) / std::tan(camera_->fieldOfView * 0.5f * Quaternion::kDegToRad);
  eye_ = camera_->transform().position();

  Backdrop(engine);
  // All shadows come before the first body, so that none falls across a body standing behind it.
  for (const auto& e : view.effects())
    if (!e.particles && e.object->name() == "Shadow") Shadow(e);

  // Shapes and particles merged far to near.
  const auto& shapes = view.shapes();
  const auto& effects = view.effects();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < shapes.size() || j < effects.size()) {
    // Takes whichever is farther, and the shape on a tie, so that sparks at the same depth land on
    // top. Shapes at 30 and 10 with an effect at 20 are painted 30, 20, 10.
    const bool shapeNext = j >= effects.size() || (i < shapes.size() && shapes[i].depth >= effects[j].depth);
    if (shapeNext) {
      const auto& s = shapes[i++];
      if (s.depth <= near_) continue;
      if (s.object->CompareTag("Hp"))
        Pickup(s);
      else if (s.kind == gloam::DrawView::ShapeKind::Box)
        Box(s.center, s.rotation, s.halfExtents, BodyColour(s.object->tag()));
      else
        Zombie(s);
    } else {
      const auto& e = effects[j++];
      const gloam::SceneObject* root = Root(e.object);
      if (e.particles && !(root && root->name() == "Energy")) Particles(e, engine.time());
    }
  }
  Hands(engine, view);
  // Bodies not drawn for a while are parked or gone; so are systems out of sight.
  if (motions_.size() > 4 * shapes.size() + 64) motions_.ForgetUnseen(now_, 1);
  // Must run before frame_ moves on, or the entries just used would look stale and get new seeds
  // in the next frame.
  std::erase_if(scatters_, [this](const auto& entry) { return entry.second.seenAt != frame_; });
  ++frame_;
  if (feedback_) {
    shake_ = {};  // the trail and the words stay where the pointer and the eye are
    DrawTrail();
    DrawPopUps();
  }
  out.CloseTriangles();
}

}  // namespace gloamrest::frontend
