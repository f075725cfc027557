#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

struct Material {
  Texture* mainTexture = nullptr;
  static void Reflect(TypeBuilder<Material>& t);
};

// Draws its object (a mesh, a particle system). Each renderer holds its own
// copy of its material, so changing one object's texture leaves the others.
class Renderer : public Component {
public:
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  static void Reflect(TypeBuilder<Renderer>& t);

private:
  Material material_;
};

}  // namespace gloam
