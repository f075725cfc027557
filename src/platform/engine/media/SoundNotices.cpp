#include <gloamrest/engine/media/SoundNotices.h>

#include <algorithm>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/AudioSource.h>

namespace gloam {

float SoundNotice::loudness() const {
  if (muted) return 0;
  return std::clamp(volume, 0.0f, 1.0f) * std::clamp(masterVolume, 0.0f, 1.0f);
}

SoundNotices::SoundNotices(const Engine& engine) : engine_(engine) {
  pending_.reserve(256);
  taken_.reserve(256);
  playing_.reserve(64);
}

void SoundNotices::Listen(bool on) {
  if (on == listening_) return;
  listening_ = on;
  pending_.clear();
  if (!on) return;
  reportedMaster_ = engine_.masterVolume();
  for (Playing& p : playing_) {
    if (!p.source->isPlaying()) continue;  // ran out since: Take drops it
    p.clip = p.source->clip;
    p.volume = p.source->volume;
    p.muted = p.source->mute;
    Push(SoundNotice::Kind::Started, *p.source);
  }
  PushMaster();
}

std::span<const SoundNotice> SoundNotices::Take() {
  Check();
  taken_.swap(pending_);
  pending_.clear();
  if (!listening_) taken_.clear();
  return taken_;
}

void SoundNotices::SourceStarted(AudioSource& source) {
  if (!source.clip) return;  // nothing to hear until a clip is set and played
  // A source never heard before is not among the playing ones: no search, so
  // bringing in a crowd of clones stays linear.
  const bool firstPlay = source.soundId_ == 0;
  if (firstPlay) source.soundId_ = nextId_++;
  Intern(source.clip->name);
  Playing* p = firstPlay ? nullptr : Find(source);
  if (!p) {
    source.playingSlot_ = static_cast<std::uint32_t>(playing_.size());
    playing_.push_back({&source, nullptr, 0, false});
    p = &playing_.back();
  }
  p->clip = source.clip;
  p->volume = source.volume;
  p->muted = source.mute;
  Push(SoundNotice::Kind::Started, source);
}

void SoundNotices::SourceStopped(AudioSource& source) {
  Playing* p = Find(source);
  if (!p) return;
  // The notice names the clip that was heard, even if the field changed since.
  const AudioClip* heard = p->clip;
  // The last playing source takes the place, so a crowd stopping stays linear.
  *p = playing_.back();
  p->source->playingSlot_ = source.playingSlot_;
  playing_.pop_back();
  source.playingSlot_ = UINT32_MAX;
  if (!listening_) return;
  SoundNotice n;
  n.kind = SoundNotice::Kind::Stopped;
  n.source = source.soundId_;
  n.clip = heard ? Intern(heard->name) : std::string_view{};
  n.clipLength = heard ? heard->length : 0;
  n.loop = source.loop;
  n.volume = source.volume;
  n.muted = source.mute;
  n.masterVolume = engine_.masterVolume();
  if (pending_.size() >= kCapacity) {
    ++dropped_;
    return;
  }
  pending_.push_back(n);
}

void SoundNotices::Check() {
  if (engine_.masterVolume() != reportedMaster_) {
    reportedMaster_ = engine_.masterVolume();
    PushMaster();
  }
  // Backwards, since a source that ran out leaves the list.
  for (std::size_t i = playing_.size(); i-- > 0;) {
    Playing& p = playing_[i];
    AudioSource& source = *p.source;
    if (!source.isPlaying()) {
      SourceStopped(source);
      continue;
    }
    if (source.clip != p.clip) {
      // Another clip put on a playing source: that is what is heard now.
      SourceStarted(source);
      continue;
    }
    if (source.volume != p.volume || source.mute != p.muted) {
      p.volume = source.volume;
      p.muted = source.mute;
      Push(SoundNotice::Kind::VolumeChanged, source);
    }
  }
}

void SoundNotices::Push(SoundNotice::Kind kind, const AudioSource& source) {
  if (!listening_) return;
  if (pending_.size() >= kCapacity) {
    ++dropped_;
    return;
  }
  SoundNotice n;
  n.kind = kind;
  n.source = source.soundId_;
  n.clip = source.clip ? Intern(source.clip->name) : std::string_view{};
  n.clipLength = source.clip ? source.clip->length : 0;
  n.loop = source.loop;
  n.volume = source.volume;
  n.muted = source.mute;
  n.masterVolume = engine_.masterVolume();
  pending_.push_back(n);
}

void SoundNotices::PushMaster() {
  if (!listening_) return;
  if (pending_.size() >= kCapacity) {
    ++dropped_;
    return;
  }
  SoundNotice n;
  n.kind = SoundNotice::Kind::MasterVolumeChanged;
  n.masterVolume = engine_.masterVolume();
  pending_.push_back(n);
}

std::string_view SoundNotices::Intern(const std::string& name) {
  auto it = names_.find(name);
  if (it == names_.end()) it = names_.insert(name).first;
  return *it;
}

SoundNotices::Playing* SoundNotices::Find(const AudioSource& source) {
  const std::uint32_t slot = source.playingSlot_;
  return slot < playing_.size() && playing_[slot].source == &source ? &playing_[slot] : nullptr;
}

}  // namespace gloam
