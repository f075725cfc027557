/*
 * Turns the engine's view of the world into flat, shaded shapes on a draw list. The list holds
 * window positions without depth, so the order of drawing alone decides what covers what:
 * backdrop, shadows, then bodies and particles from far to near, and the player's hands last. Draw
 * must run first in each frame, because it stores the camera, eye, near plane, scale and output
 * list that the other methods read. Solid shapes are built in world space, drop the faces turned
 * away from the eye, and are cut at the near plane before they reach the list.
 */
#include "WorldDrawer.h"

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/world/Camera.h>
#include "Paint2D.h"

namespace gloamrest::desktop {
namespace {

using gloam::Quaternion;
using gloam::Vector3;
using paint::Rgba;

constexpr float kTau = 6.2831853f;

// A vector too short to have a direction becomes straight up, so callers get a unit vector and no
// division by zero.
Vector3 Normalized(Vector3 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : Vector3{0, 1, 0};
}

// Two unit vectors across `axis`.
void Across(Vector3 axis, Vector3& e1, Vector3& e2) {
  // The helper must not run along the axis, or the cross product would vanish. An axis of (0, 1,
  // 0) takes the x axis as helper and gives e1 = (0, 0, -1). The second cross product needs no
  // normalizing, since its inputs are perpendicular unit vectors.
  const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
  e1 = Normalized(Vector3::Cross(axis, helper));
  e2 = Vector3::Cross(axis, e1);
}

// A stable pseudo-random number in [0, 1) for decoration that must not flicker.
float Hash(float x, float y) {
  // Taking away the floor keeps negative values in range too: -2.25 gives 0.75.
  const float s = std::sin(x * 12.9898f + y * 78.233f) * 43758.5453f;
  return s - std::floor(s);
}

// `far` serves several times: as the band below the horizon, as the colour the ground fades to and
// as the base of the skyline or sea, so the distance blends together.
struct Scenery {
  SDL_Color skyTop, skyHorizon, groundA, groundB, far;
  enum class Skyline { Trees, Hills, Water } skyline;
};

// Scene names must match exactly; any other name gets the dusk colours with trees.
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

// Looks for parts of the texture's name, case-sensitively, and the first match wins, so a name
// with both "Red" and "Black" gives red. Without a texture the name is empty and the result is
// blue.
SDL_Color EnergyColour(const gloam::Texture* texture) {
  const std::string_view name = texture ? std::string_view(texture->name) : std::string_view();
  if (name.find("Red") != std::string_view::npos || name.find("red") != std::string_view::npos)
    return Rgba(1.0f, 0.25f, 0.15f);
  if (name.find("Black") != std::string_view::npos || name.find("black") != std::string_view::npos)
    return Rgba(0.16f, 0.08f, 0.22f);
  if (name.find("death") != std::string_view::npos) return Rgba(0.62f, 0.04f, 0.06f);
  return Rgba(0.25f, 0.70f, 1.0f);
}

// Climbs to the topmost ancestor; an object without a parent is its own root, and null gives null.
const gloam::SceneObject* Root(const gloam::SceneObject* o) {
  while (o && o->parent()) o = o->parent();
  return o;
}

}  // namespace

const std::vector<KindLook>& KindLooks() {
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

// Compares whole tags, so "ZombieJump" does not catch "ZombieJumpRight". A tag missing from the
// table gives grey.
SDL_Color BodyColour(std::string_view tag) {
  for (const KindLook& k : KindLooks())
    if (k.tag == tag) return k.body;
  return Rgba(0.55f, 0.55f, 0.58f);
}

// Flips y from the engine's bottom-left origin to the window's top-left: 700 on a screen 720 high
// becomes 20. z stays as the depth that callers compare with near_.
WorldDrawer::Projected WorldDrawer::Project(Vector3 world) const {
  const Vector3 s = camera_->WorldToScreenPoint(world);
  return {s.x, height_ - s.y, s.z};
}

// Ranges from 0.5 for a face turned away from the light to 1 for one facing it; a face pointing
// straight up gets about 0.88.
float WorldDrawer::Lit(Vector3 n) const {
  static const Vector3 light = Normalized({-0.45f, 0.8f, -0.5f});
  return 0.5f + 0.5f * std::max(0.0f, Vector3::Dot(n, light));
}

// Fills a convex polygon, since it is drawn as a fan from its first point. It does not test which
// way the polygon faces; callers that care do so first. An edge adds at most two points and the
// loop stops once there are 15, so the 16 slots cannot overflow.
void WorldDrawer::Polygon(const Vector3* points, int count, SDL_Color color) {
  // Sutherland-Hodgman against the near plane; depth is linear along an edge.
  Vector3 clipped[16];
  int n = 0;
  for (int i = 0; i < count && n < 15; ++i) {
    const Vector3 p = points[i];
    const Vector3 q = points[(i + 1) % count];
    const float zp = Project(p).z;
    const float zq = Project(q).z;
    const bool inP = zp >= near_;
    const bool inQ = zq >= near_;
    if (inP) clipped[n++] = p;
    // The edge crosses the plane here. With near_ 0.3 and depths 0.1 and 0.5 the factor is 0.2 /
    // 0.4, halfway along. The depths lie on different sides, so the divisor is not zero.
    if (inP != inQ) clipped[n++] = p + (q - p) * ((near_ - zp) / (zq - zp));
  }
  // Nothing, or no more than a sliver without area, lies in front of the near plane.
  if (n < 3) return;
  const Projected first = Project(clipped[0]);
  Projected prev = Project(clipped[1]);
  for (int i = 2; i < n; ++i) {
    const Projected next = Project(clipped[i]);
    paint::Tri(*out_, {first.x, first.y}, {prev.x, prev.y}, {next.x, next.y}, color);
    prev = next;
  }
}

// Builds rings of points around the axis and draws the quads between neighbouring rings. Equal
// ends give a sphere, with up as its axis. The point, normal and projection buffers are members
// that each call clears and refills.
void WorldDrawer::Capsule(Vector3 a, Vector3 b, float radius, SDL_Color color, int segments, int rings) {
  Vector3 axis = b - a;
  axis = axis.magnitude() > 1e-5f ? Normalized(axis) : Vector3{0, 1, 0};
  Vector3 e1, e2;
  Across(axis, e1, e2);
  // Rings from the bottom pole to the top pole; the equator twice (bottom and
  // top end) makes the cylinder between them.
  const int ringCount = 2 * rings + 2;
  points_.clear();
  normals_.clear();
  for (int k = 0; k < ringCount; ++k) {
    const bool top = k > rings;
    // With `rings` 3 there are 8 rings: k 3 and k 4 both get step 3, latitude 0, the first around
    // `a` and the second around `b`.
    const int step = top ? k - 1 : k;  // 0 .. 2 * rings
    const float lat = (static_cast<float>(step) / static_cast<float>(2 * rings) - 0.5f) * (kTau / 2);
    for (int j = 0; j < segments; ++j) {
      const float lon = kTau * static_cast<float>(j) / static_cast<float>(segments);
      const Vector3 n = (e1 * std::cos(lon) + e2 * std::sin(lon)) * std::cos(lat) + axis * std::sin(lat);
      normals_.push_back(n);
      points_.push_back((top ? b : a) + n * radius);
    }
  }
  scratch_.clear();
  for (const Vector3& p : points_) scratch_.push_back(Project(p));
  for (int k = 0; k + 1 < ringCount; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int i00 = k * segments + j;
      const int i01 = k * segments + (j + 1) % segments;
      const int i10 = (k + 1) * segments + j;
      const int i11 = (k + 1) * segments + (j + 1) % segments;
      const Vector3 n = Normalized(normals_[i00] + normals_[i01] + normals_[i10] + normals_[i11]);
      const Vector3 mid = (points_[i00] + points_[i11]) * 0.5f;
      // A capsule is convex, so the faces left after this test do not cover each other and need no
      // sorting.
      if (Vector3::Dot(n, eye_ - mid) <= 0) continue;  // faces away
      const SDL_Color c = paint::Shade(color, Lit(n));
      const Projected& p00 = scratch_[i00];
      const Projected& p01 = scratch_[i01];
      const Projected& p10 = scratch_[i10];
      const Projected& p11 = scratch_[i11];
      // A quad touching the near plane goes back to its world points, as projected corners behind
      // the plane cannot be joined up. The others reuse the projections already made.
      if (p00.z < near_ || p01.z < near_ || p10.z < near_ || p11.z < near_) {
        const Vector3 quad[4] = {points_[i00], points_[i01], points_[i11], points_[i10]};
        Polygon(quad, 4, c);
        continue;
      }
      paint::Quad(*out_, {p00.x, p00.y}, {p01.x, p01.y}, {p11.x, p11.y}, {p10.x, p10.y}, c, c);
    }
  }
}

// Draws only the sloping sides; the base stays open, so it should sit in or against another shape.
void WorldDrawer::Cone(Vector3 base, Vector3 apex, float radius, SDL_Color color) {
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
    // The cross product's direction depends on the winding, so it is turned to point away from the
    // cone's axis before it is used for facing and light.
    if (Vector3::Dot(n, p0 - base) < 0) n = -n;
    if (Vector3::Dot(n, eye_ - p0) <= 0) continue;
    const Vector3 tri[3] = {p0, p1, apex};
    Polygon(tri, 3, paint::Shade(color, Lit(n)));
  }
}

// `h` holds half extents along the box's own axes. At most three faces can look at the eye, and
// they do not overlap, so their order does not matter.
void WorldDrawer::Box(Vector3 c, Quaternion rotation, Vector3 h, SDL_Color color) {
  const Vector3 ax[3] = {rotation * Vector3{1, 0, 0}, rotation * Vector3{0, 1, 0}, rotation * Vector3{0, 0, 1}};
  const float ext[3] = {h.x, h.y, h.z};
  for (int i = 0; i < 3; ++i) {
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 n = ax[i] * side;
      const Vector3 fc = c + n * ext[i];
      if (Vector3::Dot(n, eye_ - fc) <= 0) continue;
      // The face's two edge directions are the other two axes: for the x faces, u runs along y and
      // v along z.
      const Vector3 u = ax[(i + 1) % 3] * ext[(i + 1) % 3];
      const Vector3 v = ax[(i + 2) % 3] * ext[(i + 2) % 3];
      const Vector3 quad[4] = {fc - u - v, fc + u - v, fc + u + v, fc - u + v};
      Polygon(quad, 4, paint::Shade(color, Lit(n)));
    }
  }
}

// A disc that always faces the viewer. The near test comes first, so the division has a positive
// depth. With focal_ 623, a radius of 0.5 at depth 10 comes to about 31 pixels; under half a pixel
// nothing is drawn.
void WorldDrawer::Billboard(Vector3 at, float radius, SDL_Color inner, SDL_Color outer) {
  const Projected p = Project(at);
  if (p.z < near_) return;
  const float r = radius * focal_ / p.z;
  if (r < 0.5f) return;
  paint::Disc(*out_, {p.x, p.y}, r, r, inner, outer, r > 12 ? 20 : 10);
}

// Paints from far to near without sorting, and everything Draw adds later lands on top of it.
void WorldDrawer::Backdrop(gloam::Engine& engine) {
  const Scenery look = SceneryOf(engine.activeScene().name());
  const float w = static_cast<float>(engine.screenWidth());
  // Sky, down to the horizon (where a far point of the ground lands).
  const float horizon = std::clamp(Project(eye_ + Vector3{0, 0, 1000}).y, 0.0f, height_);
  // The sky reaches two pixels past the horizon so that no seam shows; the next rectangle covers
  // the excess.
  paint::Rect(*out_, {0, 0, w, horizon + 2}, look.skyTop, look.skyHorizon);
  paint::Rect(*out_, {0, horizon, w, height_ - horizon}, look.far);

  // These bounds stand when there is no "Walls" object or it has no children.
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
  // Snapping to whole tiles keeps the grid fixed in the world: a left bound of -1.5 starts at -27,
  // not -25.5.
  const float x0 = std::floor((left - 24) / kTile) * kTile;
  const float x1 = right + 24;
  for (float z = -6; z < kFar; z += kTile) {
    // Clear up to z 10, then rising: at z 54 the fog is about 0.51, so the mix weight is 0.36.
    const float fog = std::clamp((z - 10) / (kFar - 10), 0.0f, 1.0f);
    for (float x = x0; x < x1; x += kTile) {
      // The sum can be negative, and -3 % 2 is -1, so the test is against 0 and not 1.
      const bool dark = (static_cast<int>(std::floor(x / kTile)) + static_cast<int>(std::floor(z / kTile))) % 2 != 0;
      const SDL_Color c = paint::Mix(dark ? look.groundB : look.groundA, look.far, fog * 0.7f);
      const Vector3 quad[4] = {{x, 0, z}, {x + kTile, 0, z}, {x + kTile, 0, z + kTile}, {x, 0, z + kTile}};
      Polygon(quad, 4, c);
    }
  }
  // The skyline at the far edge.
  for (float x = x0 - 40; x < x1 + 40; x += 4) {
    // The height depends on x alone, so the outline holds still from frame to frame: 3 to 8 units,
    // and trees get 3 more.
    const float hgt = 3 + 5 * Hash(x, 1);
    if (look.skyline == Scenery::Skyline::Trees) {
      const Vector3 tri[3] = {{x - 2.5f, 0, kFar}, {x + 2.5f, 0, kFar}, {x, hgt + 3, kFar}};
      Polygon(tri, 3, paint::Shade(look.far, 0.7f + 0.3f * Hash(x, 2)));
    } else if (look.skyline == Scenery::Skyline::Hills) {
      // Each hill is 14 wide but they stand 4 apart, so they merge into one ridge.
      const Vector3 tri[3] = {{x - 7, 0, kFar}, {x + 7, 0, kFar}, {x, hgt, kFar}};
      Polygon(tri, 3, paint::Shade(look.far, 1.1f + 0.2f * Hash(x, 2)));
    }
  }
  if (look.skyline == Scenery::Skyline::Water) {
    // Starts 20 units before the ground ends and is painted after it, so it covers the last tiles
    // and forms a shoreline.
    const Vector3 sea[4] = {{x0 - 200, 0.01f, kFar - 20}, {x1 + 200, 0.01f, kFar - 20}, {x1 + 200, 0.01f, kFar + 200},
                            {x0 - 200, 0.01f, kFar + 200}};
    Polygon(sea, 4, look.far);
  }
  // The walls the zombies are swiped into.
  if (const gloam::SceneObject* walls = engine.Find("Walls")) {
    for (std::size_t i = 0; i < walls->childCount(); ++i) {
      const Vector3 p = walls->GetChild(i)->transform().position();
      // Only x comes from the game. The box is 2.8 high, stands on the ground and runs from z -6,
      // where the tiles begin, to z 34.
      Box({p.x, 1.4f, 14}, Quaternion::identity(), {0.6f, 1.4f, 20}, Rgba(0.50f, 0.47f, 0.44f));
    }
  }
}

// Draws the body first and the features that tell the kinds apart over it. Their sizes and offsets
// are fractions of the radius, so they grow with the zombie. A tag without features of its own
// gets the arms.
void WorldDrawer::Zombie(const gloam::DrawView::Shape& s) {
  const std::string& tag = s.object->tag();
  const SDL_Color body = BodyColour(tag);
  Capsule(s.a, s.b, s.radius, body);

  const gloam::Transform& tr = s.object->transform();
  const Vector3 up = Normalized(s.b - s.a);  // straight up for a sphere
  const Vector3 fwd = tr.forward();
  const Vector3 side = tr.right();
  const float r = s.radius;
  const Vector3 head = s.b;

  if (tag == "ZombieBoss") {
    // Horns.
    for (float k : {-1.0f, 1.0f}) {
      const Vector3 base = head + side * (k * 0.55f * r) + up * (0.55f * r);
      Cone(base, base + up * (0.9f * r) + side * (k * 0.45f * r), 0.22f * r, Rgba(0.92f, 0.88f, 0.74f));
    }
  } else if (tag == "ZombieJump" || tag == "ZombieJumpRight") {
    // A crest leaning to the side the jumper leaps from.
    const float k = tag == "ZombieJump" ? -1.0f : 1.0f;
    const Vector3 base = head + up * (0.6f * r);
    Cone(base, base + up * (0.8f * r) + side * (k * 0.9f * r), 0.38f * r, paint::Shade(body, 0.8f));
  } else if (tag == "ZombieTelekinesis") {
    // A floating halo.
    constexpr int kSegments = 16;
    const Vector3 c = head + up * (r * 1.35f);
    for (int j = 0; j < kSegments; ++j) {
      const float l0 = kTau * static_cast<float>(j) / kSegments;
      const float l1 = kTau * static_cast<float>(j + 1) / kSegments;
      const Vector3 d0 = side * std::cos(l0) + fwd * std::sin(l0);
      const Vector3 d1 = side * std::cos(l1) + fwd * std::sin(l1);
      const Vector3 quad[4] = {c + d0 * (0.55f * r), c + d1 * (0.55f * r), c + d1 * (0.85f * r), c + d0 * (0.85f * r)};
      // Polygon skips no side, so this flat ring shows from above and from below.
      Polygon(quad, 4, Rgba(0.55f, 0.95f, 1.0f));
    }
  } else {
    // Arms held out towards the player.
    for (float k : {-1.0f, 1.0f}) {
      const Vector3 shoulder = head - up * (0.35f * r) + side * (k * 0.75f * r);
      Capsule(shoulder, shoulder + fwd * (0.9f * r) + up * (0.1f * r), 0.2f * r, paint::Shade(body, 0.85f), 8, 1);
    }
  }
  // Eyes, on the side the zombie faces.
  const SDL_Color eye = tag == "ZombieBoss"           ? Rgba(1.0f, 0.85f, 0.2f)
                        : tag == "ZombieTelekinesis" ? Rgba(0.6f, 1.0f, 1.0f)
                                                     : Rgba(1.0f, 0.25f, 0.2f);
  for (float k : {-1.0f, 1.0f}) {
    const Vector3 at = head + fwd * (r * 0.92f) + side * (k * 0.36f * r) + up * (0.12f * r);
    // Billboards have no back, so without this test the eyes would show through the back of a head
    // turned away.
    if (Vector3::Dot(fwd, eye_ - at) > 0) Billboard(at, 0.14f * r, eye, eye);
  }
}

void WorldDrawer::Pickup(const gloam::DrawView::Shape& s) {
  Capsule(s.a, s.b, s.radius, BodyColour("Hp"), 12, 3);
  const Projected p = Project(s.a);
  // The cross is laid out in window pixels around the projected centre, so it stays upright and
  // facing the viewer; it needs a centre beyond the near plane.
  if (p.z < near_) return;
  const float r = s.radius * focal_ / p.z;
  const SDL_Color red = Rgba(0.88f, 0.08f, 0.10f);
  paint::Rect(*out_, {p.x - r * 0.16f, p.y - r * 0.6f, r * 0.32f, r * 1.2f}, red);
  paint::Rect(*out_, {p.x - r * 0.6f, p.y - r * 0.16f, r * 1.2f, r * 0.32f}, red);
}

// Each of the 14 sparks is worked out from the time alone, so nothing is stored between frames.
// The object's address seeds the pattern: it stays the same for one object and usually differs
// between two.
void WorldDrawer::Particles(const gloam::DrawView::Effect& e, double time) {
  const SDL_Color c = EnergyColour(e.texture);
  const float seed = static_cast<float>(reinterpret_cast<std::uintptr_t>(e.object) % 997);
  const float size = std::max(0.08f, e.size * 0.35f);
  for (int i = 0; i < 14; ++i) {
    const float fi = static_cast<float>(i);
    // A spark's run takes 1 / 0.9, about 1.1 seconds, and the hash staggers the starts so they do
    // not pulse together.
    const float t = static_cast<float>(std::fmod(time * 0.9 + Hash(fi, seed), 1.0));
    const float ang = kTau * Hash(fi, seed + 1);
    const Vector3 dir{std::cos(ang), 0.6f + Hash(fi, seed + 2), std::sin(ang)};
    // Moves outwards evenly while the fall grows with t squared. At t 1 a spark has gone 1.7 times
    // `dir` and dropped 1.2, so the steepest ends about 1.5 above its start height and the
    // flattest about 0.2 below.
    const Vector3 at = e.position + Vector3{0, 1, 0} + dir * (0.3f + 1.4f * t) - Vector3{0, 1.2f * t * t, 0};
    Billboard(at, size * (1 - 0.6f * t), paint::WithAlpha(c, 1 - t * 0.7f), paint::WithAlpha(c, 0.2f));
  }
}

void WorldDrawer::Shadow(const gloam::DrawView::Effect& e) {
  const gloam::SceneObject* owner = e.object->parent();
  const float radius = owner && owner->CompareTag("ZombieBoss") ? 1.3f : 0.7f;
  const Vector3 c{e.position.x, 0.02f, e.position.z};
  constexpr int kSegments = 14;
  // Clipping can add one point, and 15 still fit in Polygon; from 16 points on, it would drop
  // corners.
  Vector3 ring[kSegments];
  for (int j = 0; j < kSegments; ++j) {
    const float l = kTau * static_cast<float>(j) / kSegments;
    ring[j] = c + Vector3{std::cos(l) * radius * 1.2f, 0, std::sin(l) * radius};
  }
  Polygon(ring, kSegments, Rgba(0, 0, 0, 0.38f));
}

// Places both fists and forearms by fixed offsets from the "Hands" object, along the world's axes.
// Glows go first, so the arms cover their middles.
void WorldDrawer::Hands(gloam::Engine& engine, const gloam::DrawView& view) {
  const gloam::SceneObject* hands = engine.Find("Hands");
  if (!hands || !hands->activeInHierarchy()) return;
  const Vector3 h = hands->transform().position();
  const Vector3 fists[2] = {h + Vector3{-0.75f, -0.35f, 0}, h + Vector3{0.75f, -0.35f, 0}};
  // The energy glows around the fists; a flare makes it bigger.
  for (const auto& e : view.effects()) {
    if (!e.particles) continue;
    const gloam::SceneObject* root = Root(e.object);
    // Draw leaves out the particles under this same root name; change both tests together, or the
    // glow is drawn twice or not at all.
    if (!root || root->name() != "Energy") continue;
    const SDL_Color c = EnergyColour(e.texture);
    for (const Vector3& f : fists) Billboard(f, e.size * 2.0f, paint::WithAlpha(c, 0.75f), paint::WithAlpha(c, 0.0f));
  }
  const SDL_Color skin = Rgba(0.86f, 0.68f, 0.55f);
  for (const Vector3& f : fists) {
    const float k = f.x < h.x ? -1.0f : 1.0f;
    Capsule(f + Vector3{k * 0.25f, -0.9f, -1.1f}, f, 0.2f, Rgba(0.25f, 0.25f, 0.32f), 10, 2);
    Capsule(f, f, 0.3f, skin, 12, 3);
  }
}

// Without a camera it returns before touching `out`. The stored values belong to this one frame.
void WorldDrawer::Draw(gloam::Engine& engine, const gloam::DrawView& view, DrawList& out) {
  camera_ = view.camera();
  if (!camera_) return;
  out_ = &out;
  height_ = static_cast<float>(engine.screenHeight());
  // The floor of 0.05 keeps the divisions by depth sound even if the camera's near plane is 0.
  near_ = std::max(0.05f, camera_->nearClipPlane);
  // Pixels covered by one world unit at depth 1: a height of 720 and a field of view of 60 degrees
  // give 360 / tan 30°, about 623.
  focal_ = (height_ / 2) / std::tan(camera_->fieldOfView * 0.5f * Quaternion::kDegToRad);
  eye_ = camera_->transform().position();

  Backdrop(engine);
  for (const auto& e : view.effects())
    if (!e.particles && e.object->name() == "Shadow") Shadow(e);

  // Shapes and particles merged far to near.
  const auto& shapes = view.shapes();
  const auto& effects = view.effects();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < shapes.size() || j < effects.size()) {
    // Relies on both lists already being sorted from far to near. Shapes at 20 and 8 with an
    // effect at 12 come out as 20, 12, 8; on a tie the shape goes first and the effect covers it.
    const bool shapeNext = j >= effects.size() || (i < shapes.size() && shapes[i].depth >= effects[j].depth);
    if (shapeNext) {
      const auto& s = shapes[i++];
      if (s.depth <= near_) continue;
      // The tag is tested before the kind, so a pickup looks the same whatever its collision
      // shape.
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
  out.CloseTriangles();
}

}  // namespace gloamrest::desktop
