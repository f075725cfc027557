#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam::ui {

// A picture; shown while the component is enabled. `fillAmount` (0 to 1) is
// how much of a filled image shows (a cooldown ring, a wind bar).
class Image : public Component {
public:
  Sprite* sprite = nullptr;
  float fillAmount = 1.0f;
  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace gloam::ui
