/*
 * Scales a widget's rectangle from reference units to the real screen, each axis by its own
 * factor, so shapes stretch when the aspect ratio differs.
 */
#include <gloamrest/engine/ui/Rect.h>

#include <gloamrest/engine/core/Engine.h>

namespace gloam::ui {

ScreenArea Rect::screenArea() const {
  const Engine& engine = gameObject().engine();
  const float sx = static_cast<float>(engine.screenWidth()) / kReferenceWidth;
  const float sy = static_cast<float>(engine.screenHeight()) / kReferenceHeight;
  return {x * sx, y * sy, width * sx, height * sy};
}

}  // namespace gloam::ui
