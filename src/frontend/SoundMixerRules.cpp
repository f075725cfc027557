/*
 * Decides which sounds play on an Output's channels, from the engine's sound notices and the
 * front-end's own cues. Follow is the frame's entry: it applies the new notices in order, then
 * offers free channels to the voices still waiting. Scene voices use the channels below kChannels,
 * and cues take turns on those from there up. Sounds are synthesised once and then referred to by
 * number.
 */
#include "SoundMixerRules.h"

#include <algorithm>
#include <utility>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/SoundNotices.h>

namespace gloamrest::frontend {

std::string_view SoundMixerRules::CueName(SoundCue cue) {
  switch (cue) {
    case SoundCue::Swipe: return "swipe";
    case SoundCue::Knock: return "knock";
    case SoundCue::Kill: return "kill";
    case SoundCue::HitTaken: return "hitTaken";
    case SoundCue::BossTap: return "bossTap";
    case SoundCue::Coin: return "coin";
    case SoundCue::Pickup: return "pickup";
  }
  return "cue";
}

// A muted source counts as loudness 0 and is not stopped, so it keeps its channel and can be heard
// again after a volume change.
float SoundMixerRules::SourceLoudness(const gloam::SoundNotice& n) {
  return n.muted ? 0 : std::clamp(n.volume, 0.0f, 1.0f);
}

// A sound's number is its index in seconds_. The length is stored only once the output has
// accepted the sound, so a refused one leaves its number to the next.
int SoundMixerRules::Make(std::string_view name, Wave wave) {
  const int sound = static_cast<int>(seconds_.size());
  // Read now, because the wave is moved away in the next line.
  const float seconds = wave.seconds;
  if (!output_.Ready(sound, name, std::move(wave))) return -1;
  seconds_.push_back(seconds);
  return sound;
}

SoundMixerRules::SoundMixerRules(Output& output, int rate) : output_(output), rate_(rate) { waiting_.reserve(128); }

int SoundMixerRules::MakeCue(SoundCue cue) {
  const auto i = static_cast<std::size_t>(cue);
  if (i >= cueSounds_.size()) return -1;
  int& sound = cueSounds_[i];
  // A negative number means not made yet, so a cue the output refused is tried again on the next
  // call.
  if (sound < 0) sound = Make(CueName(cue), SynthesiseCue(cue, rate_));
  return sound;
}

void SoundMixerRules::MakeCues() {
  for (int c = 0; c < kSoundCueCount; ++c) MakeCue(static_cast<SoundCue>(c));
}

int SoundMixerRules::SoundFor(std::string_view clip) {
  for (const Clip& c : clips_)
    if (c.name == clip) return c.sound;
  // A clip not heard before: made once, when first heard.
  const int sound = Make(clip, SynthesiseClip(clip, rate_));
  // A refused clip is not remembered, and the next start of it tries again.
  if (sound >= 0) clips_.push_back({std::string(clip), sound});
  return sound;
}

// Source 0 marks a free channel, so a voice passed in must have another source. The loop visits
// every scene channel even after finding a free one, because it also counts the voices already
// playing this sound.
bool SoundMixerRules::Play(const Voice& voice) {
  int sameSound = 0, free = -1;
  for (int c = 0; c < kChannels; ++c) {
    const Voice& v = channels_[static_cast<std::size_t>(c)];
    if (v.source == 0) {
      if (free < 0) free = c;
    } else if (v.sound == voice.sound) {
      ++sameSound;
    }
  }
  if (free < 0 || sameSound >= kVoicesPerSound) return false;
  channels_[static_cast<std::size_t>(free)] = voice;
  if (!output_.Start(free, voice.sound, voice.repeat, GainOf(voice))) {
    // The output refused, so the channel claimed above is given back; otherwise it would count as
    // taken with nothing playing.
    channels_[static_cast<std::size_t>(free)] = {};
    return false;
  }
  return true;
}

void SoundMixerRules::Silence(std::uint32_t source) {
  for (int c = 0; c < kChannels; ++c) {
    if (channels_[static_cast<std::size_t>(c)].source != source) continue;
    output_.Stop(c);
    channels_[static_cast<std::size_t>(c)] = {};
  }
  // A voice still waiting must go too, or it would begin to play after its source was stopped.
  std::erase_if(waiting_, [&](const Voice& v) { return v.source == source; });
}

void SoundMixerRules::SilenceAll() {
  for (int c = 0; c < kAllChannels; ++c) output_.Stop(c);
  channels_.fill({});
  waiting_.clear();
}

void SoundMixerRules::Start(const gloam::SoundNotice& n) {
  // A source has one voice at most: starting it again replaces what it was playing or waiting to
  // play.
  Silence(n.source);
  const int sound = SoundFor(n.clip);
  if (sound < 0) return;
  // Scene clips may run longer than the sound made for them (a two-minute
  // track, a short loop): the sound repeats until the game stops it.
  const bool repeat = n.loop || n.clipLength > seconds_[static_cast<std::size_t>(sound)] + 0.05f;
  // The 0.05 s of slack lets nearly equal lengths play once: for a 2 s sound, an unlooped clip of
  // 2.03 s does not repeat and one of 2.5 s does.
  const Voice voice{n.source, sound, repeat, SourceLoudness(n)};
  // A repeating sound waits for a channel; a one-shot without one is not heard.
  if (!Play(voice) && repeat) waiting_.push_back(voice);
}

void SoundMixerRules::ChangeVolume(const gloam::SoundNotice& n) {
  for (int c = 0; c < kChannels; ++c) {
    Voice& v = channels_[static_cast<std::size_t>(c)];
    if (v.source != n.source) continue;
    v.loudness = SourceLoudness(n);
    output_.SetGain(c, GainOf(v));
  }
  // Waiting voices are kept up to date as well, so that one starts at its current loudness when a
  // channel comes free.
  for (Voice& v : waiting_)
    if (v.source == n.source) v.loudness = SourceLoudness(n);
}

void SoundMixerRules::ChangeMaster(float volume) {
  master_ = std::clamp(volume, 0.0f, 1.0f);
  for (int c = 0; c < kChannels; ++c)
    if (channels_[static_cast<std::size_t>(c)].source != 0) output_.SetGain(c, GainOf(channels_[static_cast<std::size_t>(c)]));
  // Cue channels hold no voice with a loudness of its own, so they take the master volume alone.
  for (int c = kChannels; c < kAllChannels; ++c) output_.SetGain(c, master_);
}

void SoundMixerRules::Apply(const gloam::SoundNotice& n) {
  switch (n.kind) {
    case gloam::SoundNotice::Kind::Started: Start(n); break;
    case gloam::SoundNotice::Kind::Stopped: Silence(n.source); break;
    case gloam::SoundNotice::Kind::VolumeChanged: ChangeVolume(n); break;
    case gloam::SoundNotice::Kind::MasterVolumeChanged: ChangeMaster(n.masterVolume); break;
  }
}

// Tries the longest waiting first. One that cannot play yet stays in place without holding up
// those behind it, which may be blocked by a different sound's limit or by none.
void SoundMixerRules::PlayWaiting() {
  for (std::size_t i = 0; i < waiting_.size();) {
    if (Play(waiting_[i])) {
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // Only a voice that stays moves the index on; after an erase the next one already sits at i.
      ++i;
    }
  }
}

void SoundMixerRules::PlayCue(SoundCue cue) {
  const auto i = static_cast<std::size_t>(cue);
  // A cue is not made here, so MakeCue or MakeCues must have run before it can be heard.
  if (master_ <= 0 || i >= cueSounds_.size() || cueSounds_[i] < 0) return;
  const int channel = kChannels + nextCueChannel_;
  nextCueChannel_ = (nextCueChannel_ + 1) % kCueChannels;
  // The channels are used in rotation, so when all are busy the new cue cuts off the one started
  // longest ago.
  output_.Stop(channel);
  output_.Start(channel, cueSounds_[i], false, master_);
}

void SoundMixerRules::Follow(gloam::Engine& engine) {
  gloam::SoundNotices& notices = engine.sounds();
  if (engine_ != &engine || !notices.listening()) {
    // Another engine (or one that stopped listening): start from what plays now.
    SilenceAll();
    engine_ = &engine;
    notices.Listen(false);
    notices.Listen(true);
  }
  for (const gloam::SoundNotice& n : notices.Take()) Apply(n);
  // Runs after the notices, so a channel freed by a stop in this frame can go to a waiting voice
  // at once.
  PlayWaiting();
}

}  // namespace gloamrest::frontend
