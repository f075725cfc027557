#pragma once

#include <vector>

#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/ui/Rect.h>

namespace gloam {

class Camera;
class Component;
class Engine;
class ParticleSystem;
class SceneObject;
struct Texture;

/// What a front-end draws for one frame, read from an engine between two
/// Steps: the shapes the main camera sees (the same collision shapes ray picks
/// hit, so a drawing of them is where a tap lands), the particle effects and
/// other renderers playing, and the canvas's widgets with their screen areas.
/// A host keeps one DrawView and calls Collect after each Step; the lists keep
/// their storage between frames, so collecting does not allocate once they
/// have grown to the scene's size. Everything it points at stays valid until
/// the next Step, scene load or Press; read it, do not keep it.
///
/// ```cpp
///   gloam::DrawView view;
///   engine.Step(dt);
///   view.Collect(engine);
///   for (const auto& s : view.shapes()) DrawShape(s);     // far to near
///   for (const auto& w : view.widgets()) DrawWidget(w);   // parents first
/// ```
///
/// It walks the active scene only: objects kept across scene loads
/// (DontDestroyOnLoad, shared instances) are not listed, though ray picks
/// still hit their shapes.
class DrawView {
public:
  /// Which fields of a Shape describe it.
  enum class ShapeKind { Capsule, Sphere, Box };

  /// A live collision shape, in world space.
  struct Shape {
    /// The object the shape is on (its tag says what it is).
    const SceneObject* object = nullptr;
    /// Which fields below describe it.
    ShapeKind kind = ShapeKind::Sphere;
    /// Capsule: one end of its axis segment (the centre of an end cap);
    /// sphere and box: the centre.
    Vector3 a{};
    /// Capsule: the other end; sphere and box: the centre.
    Vector3 b{};
    /// Capsule and sphere: the radius in world units, scale applied.
    float radius = 0;
    /// Every kind: the centre in world space.
    Vector3 center{};
    /// Every kind: the object's world rotation (a box's axes).
    Quaternion rotation{};
    /// Box: its half sizes along its own axes, scale applied.
    Vector3 halfExtents{};
    /// Distance of the shape's centre in front of the main camera along its
    /// view axis, in world units (negative behind it; 0 without a camera).
    float depth = 0;
  };

  /// An enabled renderer on an active object (a shadow, a mesh, a particle
  /// effect). With a particle system on the same object it is listed only
  /// while that plays; a particle system without a renderer is not listed.
  struct Effect {
    /// The object the renderer is on.
    const SceneObject* object = nullptr;
    /// The particle system on the same object, or null for a plain renderer.
    const ParticleSystem* particles = nullptr;
    /// The renderer's material texture, or null.
    const Texture* texture = nullptr;
    /// The object's world position.
    Vector3 position{};
    /// Particles: the start size in world units; renderers: 0.
    float size = 0;
    /// As for shapes.
    float depth = 0;
  };

  /// Which ui:: component a Widget entry stands for.
  enum class WidgetKind { Text, Image, Slider, Button, Dropdown, InputField, Toggle };

  /// An active, enabled widget, in the canvas's drawing order (parents first,
  /// then children, in scene order). An object with an image and a control
  /// gives two entries, the image first, so the control draws over it.
  struct Widget {
    /// The widget's object.
    const SceneObject* object = nullptr;
    /// Which component this entry stands for.
    WidgetKind kind = WidgetKind::Text;
    /// The ui:: component of that kind (cast it by `kind`).
    const Component* component = nullptr;
    /// Its own rectangle (ui::Rect::screenArea(), pixels of the current
    /// screen), or else its nearest placed parent's; `placed` is false when
    /// neither has one (a host lays such labels out itself).
    ui::ScreenArea area{};
    /// Whether `area` holds a rectangle.
    bool placed = false;
    /// The widget (or a parent) holds the mouse's press (touches do not count).
    bool pressed = false;
    /// Depth in the object tree, 0 for a root.
    int level = 0;
  };

  /// Reads the engine's active scene, replacing what the lists held. Shapes
  /// and effects are sorted far to near (equal depths keep scene order), so
  /// drawing them in order makes nearer ones cover farther ones.
  void Collect(Engine& engine);

  /// The main camera the shapes were measured from, or null (a menu without one).
  const Camera* camera() const { return camera_; }
  /// Every enabled 3D collision shape on an active object, far to near.
  const std::vector<Shape>& shapes() const { return shapes_; }
  /// Playing particle systems and renderers, far to near.
  const std::vector<Effect>& effects() const { return effects_; }
  /// The widgets in drawing order.
  const std::vector<Widget>& widgets() const { return widgets_; }

private:
  void Visit(const SceneObject& object, int level, const ui::ScreenArea* parentArea, const SceneObject* pressed,
             bool insidePressed);

  const Camera* camera_ = nullptr;
  std::vector<Shape> shapes_;
  std::vector<Effect> effects_;
  std::vector<Widget> widgets_;
};

}  // namespace gloam
