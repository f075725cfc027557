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
/// the next Step or scene load.
class DrawView {
public:
  enum class ShapeKind { Capsule, Sphere, Box };

  /// A live collision shape, in world space.
  struct Shape {
    const SceneObject* object = nullptr;  // the object the shape is on (its tag says what it is)
    ShapeKind kind = ShapeKind::Sphere;
    /// Capsule: the two ends of its axis segment; sphere: `a` is the centre.
    Vector3 a{}, b{};
    /// Capsule and sphere: the radius, scale applied.
    float radius = 0;
    /// Box: centre, rotation and half sizes, scale applied.
    Vector3 center{};
    Quaternion rotation{};
    Vector3 halfExtents{};
    /// Distance of the shape's centre in front of the main camera (negative behind it).
    float depth = 0;
  };

  /// A playing particle system, or an object's renderer (a shadow, a mesh).
  struct Effect {
    const SceneObject* object = nullptr;
    const ParticleSystem* particles = nullptr;  // null for a plain renderer
    const Texture* texture = nullptr;           // the renderer's material texture, or null
    Vector3 position{};
    float size = 0;   // particles: the start size; renderers: 0
    float depth = 0;  // as for shapes
  };

  enum class WidgetKind { Text, Image, Slider, Button, Dropdown, InputField, Toggle };

  /// An active, enabled widget, in the canvas's drawing order (parents first,
  /// then children, in scene order).
  struct Widget {
    const SceneObject* object = nullptr;
    WidgetKind kind = WidgetKind::Text;
    const Component* component = nullptr;  // the ui:: component of that kind
    /// Its own rectangle on the screen, or else its nearest parent's; `placed`
    /// is false when neither has one (a host lays such labels out itself).
    ui::ScreenArea area{};
    bool placed = false;
    bool pressed = false;  // the widget (or a parent) holds the mouse's press
    int level = 0;         // depth in the object tree
  };

  /// Reads the engine's active scene. Shapes and effects are sorted far to
  /// near, so drawing them in order makes nearer ones cover farther ones.
  void Collect(Engine& engine);

  /// The main camera the shapes were measured from, or null (a menu without one).
  const Camera* camera() const { return camera_; }
  const std::vector<Shape>& shapes() const { return shapes_; }
  const std::vector<Effect>& effects() const { return effects_; }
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
