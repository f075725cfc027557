/*
 * Flattens the active scene into three lists for drawing: collider shapes, effects and UI widgets.
 * Collect empties them, walks each root through Visit, then measures depth along the main camera's
 * forward axis and sorts shapes and effects farthest first, so nearer ones can be drawn over them.
 * Widgets stay in tree order, parents before children. The entries point into the scene, so they
 * must not be used after its objects are gone.
 */
#include <gloamrest/engine/media/DrawView.h>

#include <algorithm>
#include <cmath>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/Collider.h>

namespace gloam {
namespace {

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The same measures the shapes' own ray tests use, so a drawing matches a pick.
DrawView::Shape Measure(const Collider& collider) {
  const Transform& tr = collider.transform();
  const Vector3 scale = tr.lossyScale();
  DrawView::Shape s;
  s.object = &collider.gameObject();
  s.center = tr.TransformPoint(collider.center);
  s.rotation = tr.rotation();
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    s.kind = DrawView::ShapeKind::Capsule;
    // A capsule stays round under uneven scale: the larger of the two sideways scales sets its
    // radius.
    s.radius = capsule->radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // Half the distance between the cap centers. Height 2, radius 0.5 and scale 1 give 1 - 0.5 =
    // 0.5, so a and b lie 0.5 below and above the center. A capsule shorter than its two caps
    // gives 0 and becomes a sphere.
    const float half = std::max(0.0f, capsule->height * std::fabs(scale.y) * 0.5f - s.radius);
    s.a = s.center - tr.up() * half;
    s.b = s.center + tr.up() * half;
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    s.kind = DrawView::ShapeKind::Sphere;
    // The largest axis counts, whatever its sign: scale (1, -3, 2) triples the radius.
    s.radius = sphere->radius * MaxAbs(scale);
    s.a = s.b = s.center;
  } else if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    s.kind = DrawView::ShapeKind::Box;
    // Absolute values keep a mirrored box from getting negative extents: size 2 at scale -3 gives
    // 3.
    s.halfExtents = {std::fabs(box->size.x * scale.x) / 2, std::fabs(box->size.y * scale.y) / 2,
                     std::fabs(box->size.z * scale.z) / 2};
    s.a = s.b = s.center;
  }
  return s;
}

// A disabled component is treated like a missing one.
template <class T>
const T* Live(const SceneObject& object) {
  const T* c = object.GetComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

}  // namespace

void DrawView::Collect(Engine& engine) {
  shapes_.clear();
  effects_.clear();
  widgets_.clear();
  camera_ = engine.mainCamera();
  const SceneObject* pressed = engine.eventSystem().PressedWidget();
  for (const auto& root : engine.activeScene().roots()) Visit(*root, 0, nullptr, pressed, false);

  if (camera_) {
    const Vector3 eye = camera_->transform().position();
    const Vector3 forward = camera_->transform().forward();
    // Depth is signed: for an eye at z 0 looking along +z, centers at z 5 and -2 get 5 and -2, so
    // things behind the eye sort last.
    for (Shape& s : shapes_) s.depth = Vector3::Dot(s.center - eye, forward);
    for (Effect& e : effects_) e.depth = Vector3::Dot(e.position - eye, forward);
  }
  // Stable, so that equal depths keep scene order from frame to frame.
  std::stable_sort(shapes_.begin(), shapes_.end(), [](const Shape& l, const Shape& r) { return l.depth > r.depth; });
  std::stable_sort(effects_.begin(), effects_.end(), [](const Effect& l, const Effect& r) { return l.depth > r.depth; });
}

void DrawView::Visit(const SceneObject& object, int level, const ui::ScreenArea* parentArea,
                     const SceneObject* pressed, bool insidePressed) {
  // Returning here also leaves out the children, since they are reached only through this call.
  if (!object.activeInHierarchy()) return;
  // Passed down the tree, so a label under a pressed button is marked as pressed too.
  insidePressed = insidePressed || (&object == pressed);

  for (const auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (const auto* collider = dynamic_cast<const Collider*>(c.get())) {
      shapes_.push_back(Measure(*collider));
    } else if (const auto* renderer = dynamic_cast<const Renderer*>(c.get())) {
      const auto* particles = Live<ParticleSystem>(object);
      // A particle system that is not playing hides its renderer's effect. A renderer without live
      // particles is still listed, with size 0.
      if (particles && !particles->isPlaying()) continue;
      Effect e;
      e.object = &object;
      e.particles = particles;
      e.texture = renderer->material().mainTexture;
      e.position = object.transform().position();
      e.size = particles ? particles->startSize : 0;
      effects_.push_back(e);
    }
  }

  // The object's own rect wins over the area handed down by its parent. With neither, placed stays
  // false and the area is only a blank default.
  ui::ScreenArea area{};
  bool placed = false;
  if (const auto* rect = Live<ui::Rect>(object)) {
    area = rect->screenArea();
    placed = true;
  } else if (parentArea) {
    area = *parentArea;
    placed = true;
  }
  auto add = [&](WidgetKind kind, const Component* component) {
    widgets_.push_back({&object, kind, component, area, placed, insidePressed, level});
  };
  // A widget object carries one control and perhaps an image behind it: the
  // image goes first so the control draws over it.
  if (const auto* image = Live<ui::Image>(object)) add(WidgetKind::Image, image);
  if (const auto* button = Live<ui::Button>(object)) add(WidgetKind::Button, button);
  if (const auto* toggle = Live<ui::Toggle>(object)) add(WidgetKind::Toggle, toggle);
  if (const auto* slider = Live<ui::Slider>(object)) add(WidgetKind::Slider, slider);
  if (const auto* dropdown = Live<ui::Dropdown>(object)) add(WidgetKind::Dropdown, dropdown);
  if (const auto* field = Live<ui::InputField>(object)) add(WidgetKind::InputField, field);
  if (const auto* text = Live<ui::Text>(object)) add(WidgetKind::Text, text);

  // Children receive the area even when this object merely inherited it, so it passes through
  // objects without a rect. Pointing at the local is fine because the recursion ends before it
  // goes out of scope.
  for (std::size_t i = 0; i < object.childCount(); ++i)
    Visit(*object.GetChild(i), level + 1, placed ? &area : nullptr, pressed, insidePressed);
}

}  // namespace gloam
