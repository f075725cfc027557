#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Image.h>

namespace GUIScripts {

// Flashes the blood overlay twice when the player is hit.
class Blood : public gloam::Component {
public:
  static constexpr float kStep = 0.3f;

  // The full-screen overlay; expected to start disabled.
  gloam::ui::Image* image = nullptr;

  static void Reflect(gloam::TypeBuilder<Blood>& t);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void Hit();
  gloam::Routine StartBlood();
};

}  // namespace GUIScripts
