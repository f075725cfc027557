#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// Plays an audio clip. Headless, it keeps what a mixer would read: the clip,
// the volume and whether it is playing (for the clip's length, or until
// stopped when it loops). A host hears of its plays through Engine::Sounds().
class AudioSource : public Component {
public:
  AudioClip* clip = nullptr;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  bool isPlaying() const;

  static void Reflect(TypeBuilder<AudioSource>& t);

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class SoundNotices;

  bool playing_ = false;
  double startedAt_ = 0;
  std::uint32_t soundId_ = 0;  // given by the engine's notices on the first play
};

// The master volume of the current engine, 0 to 1.
class AudioListener {
public:
  static float volume();
  static void setVolume(float volume);
};

}  // namespace gloam
