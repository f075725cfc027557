/*
 * Lists the four color channels so that scene data can set them.
 */
#include <gloamrest/engine/media/Color.h>

#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {

void Color::Reflect(TypeBuilder<Color>& t) {
  t.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
}

}  // namespace gloam
