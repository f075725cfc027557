#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam::ui {

// A picture; shown while the component is enabled. `fillAmount` (0 to 1) is
// how much of a filled image shows (a cooldown ring, a wind bar); `color`
// tints it.
class Image : public Component {
public:
  Sprite* sprite = nullptr;
  float fillAmount = 1.0f;
  Color color;
  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace gloam::ui
