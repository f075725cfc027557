#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/Color.h>
#include <gloamrest/engine/scenedata/Reflection.h>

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
