#pragma once

#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {
class AudioSource;
}

namespace GUIScripts {

/// Background music (on "Menu Music"): a random track from the list, then another random one, never
/// the same track twice in a row while the list offers another. Its volume is the stored
/// "musicVolume" (0 when absent), set at its first step.
class Music : public gloam::Component {
public:
  /// The tracks (scene data; none null, each with a length above 0; empty plays nothing).
  std::vector<gloam::AudioClip*> audioclips;

  /// Scene data: audioclips; a load fails (SceneLoadError) without an AudioSource on the same
  /// object or with a bad track.
  static void Reflect(gloam::TypeBuilder<Music>& t);

protected:
  void Start() override;
  void Update() override;

private:
  gloam::AudioClip* DrawOtherThan(const gloam::AudioClip* current) const;

  gloam::AudioSource* audioSource = nullptr;
};

}  // namespace GUIScripts
