#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// What a renderer draws with. Scene data: {"mainTexture": "name"}.
struct Material {
  /// A scene texture, or null.
  Texture* mainTexture = nullptr;
  /// Scene-data fields: mainTexture.
  static void Reflect(TypeBuilder<Material>& t);
};

/// Draws its object (a mesh, a shadow, a particle system): a front-end reads
/// it through DrawView::Effect. Each renderer holds its own copy of its
/// material, so changing one object's texture leaves the others. Scene type
/// name "Renderer".
class Renderer : public Component {
public:
  /// This renderer's own material.
  Material& material() { return material_; }
  /// \copydoc material()
  const Material& material() const { return material_; }

  /// Scene-data fields: material.
  static void Reflect(TypeBuilder<Renderer>& t);

private:
  Material material_;
};

}  // namespace gloam
