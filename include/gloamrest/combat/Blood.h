#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>

namespace GUIScripts {

/// Flashes the blood overlay twice when the player is hit (HitEvent): on, off, on, off, 0.3 seconds
/// each. On "Blood" in the game scenes; an inactive object or a missing image ignores the hit.
class Blood : public gloam::Component {
public:
  /// Seconds of game time of each on and off step.
  static constexpr float kStep = 0.3f;

  /// The full-screen overlay, enabled and disabled by the flash; expected to start disabled (scene
  /// data; required).
  gloam::ui::Image* image = nullptr;

  /// Scene data: "image"; a load fails (SceneLoadError) without it.
  static void Reflect(gloam::TypeBuilder<Blood>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void Hit();
  gloam::Routine StartBlood();
};

}  // namespace GUIScripts
