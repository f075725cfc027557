/*
 * Tracks which animation clip is current and when it started, by the engine's time() rather than
 * its unscaled time. A clip that ran out stays current until Stop or another Play; isPlaying
 * compares elapsed time with its length.
 */
#include <gloamrest/engine/media/ClipPlayer.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam {

void ClipPlayer::Reflect(TypeBuilder<ClipPlayer>& t) {
  t.Field("clips", &ClipPlayer::clips)
      .Field("clip", &ClipPlayer::clip)
      .Field("playAutomatically", &ClipPlayer::playAutomatically)
      .Field("loop", &ClipPlayer::loop);
}

void ClipPlayer::OnEnable() {
  if (playAutomatically) Play();
}

// The first match in the list wins, then the default clip is tried. An unknown name returns false
// and leaves the current clip running.
bool ClipPlayer::Play(std::string_view name) {
  for (AnimationClip* c : clips) {
    if (c && c->name == name) {
      current_ = c;
      startedAt_ = gameObject().engine().time();
      return true;
    }
  }
  if (clip && clip->name == name) return Play();
  return false;
}

bool ClipPlayer::Play() {
  if (!clip) return false;
  current_ = clip;
  startedAt_ = gameObject().engine().time();
  return true;
}

void ClipPlayer::Stop() { current_ = nullptr; }

bool ClipPlayer::isPlaying() const {
  if (!current_) return false;
  if (loop) return true;
  return gameObject().engine().time() - startedAt_ < static_cast<double>(current_->length);
}

// isPlaying goes first because it rules out a null current_.
bool ClipPlayer::IsPlaying(std::string_view name) const { return isPlaying() && current_->name == name; }

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::ClipPlayer, "ClipPlayer");
