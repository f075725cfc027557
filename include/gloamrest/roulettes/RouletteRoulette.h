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

// The coin wheel: a spin speeds up for 2 to 4 seconds, brakes for 2.5 and
// stops; then the pointer pays the segment it last touched. A spin needs the
// availability flag, which the panel's widgets switch.
class roulette : public gloam::Component {
private:
  gloam::Transform* _cachedTransform = nullptr;

public:
  arrow* arrowScript = nullptr;

private:
  bool isRoll = false;
  bool isBorder = false;

public:
  bool isAvaliable = false;
  gloam::ui::Image* colorButton = nullptr;

private:
  gloam::Color c;
  float speed = 0;  // degrees per frame

public:
  // Starts a spin if one is available and none is running.
  void Roll();
  // The roll button becomes opaque.
  void TurnOnAvailable();
  // The roll button becomes translucent.
  void TurnOffAvailable();

  bool IsRoll() const { return isRoll; }
  bool IsBorder() const { return isBorder; }
  float Speed() const { return speed; }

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
