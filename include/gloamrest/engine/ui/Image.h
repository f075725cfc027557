#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/Color.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam::ui {

/// A picture; shown while the component is enabled. Scene type name "UI::Image".
class Image : public Component {
public:
  /// A scene sprite, or null (a plain tinted area).
  Sprite* sprite = nullptr;
  /// How much of a filled image shows (a cooldown ring, a wind bar), 0 to 1;
  /// kept as set (not clamped).
  float fillAmount = 1.0f;
  /// Tints the picture; opaque white leaves it as it is.
  Color color;
  /// Scene-data fields: sprite, fillAmount, color.
  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace gloam::ui
