#pragma once

#include <cstdint>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// Plays an audio clip. Headless, it keeps what a mixer would read: the clip,
/// the volume and whether it is playing, for the clip's length in real
/// (unscaled) time, so a paused game keeps its music, or until stopped when it
/// loops. A host hears of its plays through Engine::sounds() (SoundNotices).
/// Scene type name "AudioSource".
class AudioSource : public Component {
public:
  /// The clip to play, a scene asset; null plays nothing.
  AudioClip* clip = nullptr;
  /// 0 to 1 (values outside are kept as set; a host's loudness clamps them).
  float volume = 1.0f;
  /// Plays until stopped instead of for the clip's length.
  bool loop = false;
  /// Plays each time the component is enabled (also on its object's first activation).
  bool playOnAwake = false;
  /// Silent but still playing: a host hears a loudness of 0.
  bool mute = false;

  /// Starts the clip from its beginning (a playing source restarts). Does
  /// nothing while the component is disabled or its object inactive; without
  /// a clip it plays nothing and no notice goes out.
  void Play();
  /// Stops the sound; disabling, deactivating and destroying stop it too.
  void Stop();
  /// Playing a clip: since Play, less than the clip's length of real time
  /// ago (always while looping), and not stopped. False without a clip.
  bool isPlaying() const;

  /// Scene-data fields: clip, volume, loop, playOnAwake, mute.
  static void Reflect(TypeBuilder<AudioSource>& t);

protected:
  /// Plays when playOnAwake.
  void OnEnable() override;
  /// Stops the sound.
  void OnDisable() override;
  /// Stops the sound.
  void OnDestroy() override;

private:
  friend class SoundNotices;

  bool playing_ = false;
  double startedAt_ = 0;
  std::uint32_t soundId_ = 0;  // given by the engine's notices on the first play
  std::uint32_t playingSlot_ = UINT32_MAX;  // its place among the notices' playing sources
};

/// The master volume of this thread's engine (Engine::masterVolume()).
class AudioListener {
public:
  /// 0 to 1. Throws std::logic_error when no engine runs on this thread.
  static float volume();
  /// Clamped to 0..1; what the settings' main volume applies. Throws
  /// std::logic_error when no engine runs on this thread.
  static void setVolume(float volume);
};

}  // namespace gloam
