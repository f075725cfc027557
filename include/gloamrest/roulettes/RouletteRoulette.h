#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/media/Color.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>

namespace gloam {
class Transform;
}

namespace roulette {

class arrow;

/// The coin wheel (on "Canvas/Wheel/Disc"): a spin speeds up for 2 to 4 seconds of game time,
/// brakes for 2.5 and stops; then the pointer pays the segment it last touched. A spin needs the
/// availability flag, which roulette::WheelCooldown switches. A spin cut short by closing the panel
/// brakes to a stop and pays when the panel opens again.
class roulette : public gloam::Component {
private:
  gloam::Transform* _cachedTransform = nullptr;

public:
  /// The pointer that pays (scene data; required).
  arrow* arrowScript = nullptr;

private:
  bool isRoll = false;
  bool isBorder = false;

public:
  /// A spin may start (scene data gives the first value).
  bool isAvaliable = false;
  /// The roll button, opaque while a spin is available and dimmed (alpha 0.4) while not (scene
  /// data).
  gloam::ui::Image* colorButton = nullptr;

private:
  gloam::Color c;
  float speed = 0;  // degrees per frame

public:
  /// Starts a spin if one is available and none is running; the wheel is unavailable from then on.
  void Roll();
  /// Available; the roll button becomes opaque.
  void TurnOnAvailable();
  /// Unavailable; the roll button becomes translucent.
  void TurnOffAvailable();

  /// True while the wheel turns.
  bool IsRoll() const { return isRoll; }
  /// True while it brakes.
  bool IsBorder() const { return isBorder; }
  /// Degrees turned per frame.
  float Speed() const { return speed; }

  /// Scene data: the fields above and the bindable Roll, TurnOnAvailable and TurnOffAvailable; a
  /// load fails (SceneLoadError) without arrowScript.
  static void Reflect(gloam::TypeBuilder<roulette>& t);

protected:
  void OnEnable() override;
  void Update() override;

private:
  gloam::Transform& cachedTransform();
  gloam::Routine Spin();
  gloam::Routine Brake();
  void Stop();
  void ShowAvailability(float alpha);

  bool spinRunning_ = false;  // the spin routine is alive (deactivation ends it)
};

}  // namespace roulette
