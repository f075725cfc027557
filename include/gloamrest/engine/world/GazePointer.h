#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// What a gaze pointer can look at: a component that also derives from this.
/// The pointer finds it on the object whose shape it hits or on the nearest
/// parent that has one (active and enabled).
class GazeTarget {
public:
  virtual ~GazeTarget() = default;
  /// The gaze came onto the target.
  virtual void OnGazeEnter() = 0;
  /// The gaze left it (not called for a target whose object was deactivated
  /// or recycled meanwhile).
  virtual void OnGazeExit() = 0;
  /// The pointer's Trigger() while the gaze is on it.
  virtual void OnGazeTrigger() = 0;
};

/// Casts a ray from the centre of the screen through the main camera every
/// frame (in its Update) and tells the gaze target under it when the gaze
/// comes onto it and leaves it. Without a main camera nothing is under the
/// gaze. Scene type name "GazePointer".
class GazePointer : public Component {
public:
  /// How far the ray reaches, in world units.
  float maxDistance = 100.0f;

  /// Passes a trigger action (a button or a tap) to the target under the
  /// gaze as of the last Update; does nothing when there is none. Bindable.
  void Trigger();
  /// The target under the gaze as of the last Update, or null.
  GazeTarget* current() const { return current_; }

  /// Scene-data fields: maxDistance; bindable method: Trigger.
  static void Reflect(TypeBuilder<GazePointer>& t);

protected:
  /// Casts the gaze ray and tells targets it came onto or left.
  void Update() override;
  /// Tells the target under the gaze that it left, if its object is still active.
  void OnDisable() override;

private:
  GazeTarget* current_ = nullptr;
  SceneObject* currentObject_ = nullptr;
};

}  // namespace gloam
