#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// What a gaze pointer can look at.
class GazeTarget {
public:
  virtual ~GazeTarget() = default;
  virtual void OnGazeEnter() = 0;
  virtual void OnGazeExit() = 0;
  virtual void OnGazeTrigger() = 0;
};

// Casts from the centre of the screen through the main camera every frame and
// tells the gaze target under it when the gaze comes onto it and leaves it.
// Trigger() (a button or a tap) passes a trigger action to that target.
class GazePointer : public Component {
public:
  float maxDistance = 100.0f;

  void Trigger();
  GazeTarget* current() const { return current_; }

  static void Reflect(TypeBuilder<GazePointer>& t);

protected:
  void Update() override;
  void OnDisable() override;

private:
  GazeTarget* current_ = nullptr;
  SceneObject* currentObject_ = nullptr;
};

}  // namespace gloam
