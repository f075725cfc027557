#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

// The dance button: the zombies dance, and the first press ever earns the
// dance achievement with a two-second banner.
class buttonDance : public gloam::Component {
public:
  static constexpr const char* kBannerText = "dance, dance!";
  static constexpr float kBannerTime = 2.0f;

  gloam::SceneObject* achievementsBackground = nullptr;
  gloam::SceneObject* achievementsTextObject = nullptr;
  gloam::ui::Text* achievementsText = nullptr;

private:
  std::int32_t DanceAchievement = 0;

public:
  void Go();

  static void Reflect(gloam::TypeBuilder<buttonDance>& t);

protected:
  void Start() override;

private:
  gloam::Routine HideBanner();
};

}  // namespace GUIScripts
