#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

// Menu start-up: applies the stored master volume and frame-rate cap, and
// records the display's resolution the first time the game runs.
class StartGame : public gloam::Component {
public:
  static void Reflect(gloam::TypeBuilder<StartGame>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
