/*
 * Models playback with a flag and a start time, and reports starts and stops to the engine's sound
 * notices. Enabling may start the source; disabling and destroying stop it. A clip that runs out
 * does not clear the flag here: isPlaying works the end out from the time.
 */
#include <gloamrest/engine/media/AudioSource.h>

#include <algorithm>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

// If the source is already stopped, SoundNotices finds no entry for it and sends nothing.
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  playing_ = true;
  // Clips play in real time, not game time: a paused game keeps its music.
  startedAt_ = gameObject().engine().unscaledTime();
  gameObject().engine().sounds().SourceStarted(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  gameObject().engine().sounds().SourceStopped(*this);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  if (loop) return true;
  // Started at 10 with a clip length of 2.5, it plays while the time is below 12.5.
  return gameObject().engine().unscaledTime() - startedAt_ < static_cast<double>(clip->length);
}

float AudioListener::volume() { return Engine::Current().masterVolume(); }
void AudioListener::setVolume(float volume) { Engine::Current().SetMasterVolume(std::clamp(volume, 0.0f, 1.0f)); }

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::AudioSource, "AudioSource");
