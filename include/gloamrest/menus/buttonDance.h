#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

/// The dance button (on "Canvas/DanceButton" in the menu): raises the hub's DanceEvent, and the
/// first press ever stores "DanceAchievement" and shows a two-second banner.
class buttonDance : public gloam::Component {
public:
  /// The banner's text.
  static constexpr const char* kBannerText = "dance, dance!";
  /// Seconds of game time the banner stays up.
  static constexpr float kBannerTime = 2.0f;

  /// The banner's background (scene data; required).
  gloam::SceneObject* achievementsBackground = nullptr;
  /// The banner's text object (scene data; required).
  gloam::SceneObject* achievementsTextObject = nullptr;
  /// The banner's text widget (scene data; required).
  gloam::ui::Text* achievementsText = nullptr;

private:
  std::int32_t DanceAchievement = 0;

public:
  /// Raises DanceEvent; the first time ever also earns the badge and shows the banner.
  void Go();

  /// Scene data: the banner fields and Go; a load fails (SceneLoadError) without the banner.
  static void Reflect(gloam::TypeBuilder<buttonDance>& t);

protected:
  void Start() override;

private:
  gloam::Routine HideBanner();
};

}  // namespace GUIScripts
