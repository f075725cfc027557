#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/scenedata/Reflection.h"

namespace gloam {

// Plays an audio clip. Headless, it keeps what a mixer would read: the clip,
// the volume and whether it is playing (for the clip's length, or until
// stopped when it loops).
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

private:
  bool playing_ = false;
  double startedAt_ = 0;
};

// The master volume of the current engine, 0 to 1.
class AudioListener {
public:
  static float volume();
  static void setVolume(float volume);
};

}  // namespace gloam
