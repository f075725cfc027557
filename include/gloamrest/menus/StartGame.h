#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

/// Menu start-up (on "Menu Start"): applies the stored master volume and frame-rate cap (60 when
/// none is stored), and records the display's resolution under "Resolution" the first time the game
/// runs.
class StartGame : public gloam::Component {
public:
  /// No scene-data fields.
  static void Reflect(gloam::TypeBuilder<StartGame>& t);

protected:
  void Start() override;
};

}  // namespace GUIScripts
