#pragma once

#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {
class AudioSource;
}

namespace GUIScripts {

// Background music: a random track from the list, then another random one,
// never the same track twice in a row while the list offers another.
class Music : public gloam::Component {
public:
  std::vector<gloam::AudioClip*> audioclips;

  static void Reflect(gloam::TypeBuilder<Music>& t);

protected:
  void Start() override;
  void Update() override;

private:
  gloam::AudioClip* DrawOtherThan(const gloam::AudioClip* current) const;

  gloam::AudioSource* audioSource = nullptr;
};

}  // namespace GUIScripts
