#include "audio/DesktopAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/SoundNotices.h>
#include "audio/Synth.h"

namespace gloamrest::desktop {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 32;
// A hundred groaning zombies would drown everything else: a few voices per sound.
constexpr int kVoicesPerSound = 4;
// Cues play on channels of their own, after the notices' ones, taken in turn.
constexpr int kCueChannels = 8;

}  // namespace

struct DesktopAudio::Mixer {
  struct Sound {
    std::string name;
    Wave wave;
    Mix_Chunk* chunk = nullptr;
  };
  // What one source wants heard; on a channel, or waiting for one.
  struct Voice {
    std::uint32_t source = 0;  // 0: the channel is free
    int sound = -1;
    bool repeat = false;
    float loudness = 0;  // the source's own share, before the master volume
  };

  ~Mixer() {
    Mix_HaltChannel(-1);
    for (Sound& s : sounds) Mix_FreeChunk(s.chunk);
    for (Sound& s : cues) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int SoundFor(std::string_view clip) {
    for (std::size_t i = 0; i < sounds.size(); ++i)
      if (sounds[i].name == clip) return static_cast<int>(i);
    // A clip the scenes did not have at start-up: made once, when first heard.
    Sound s{std::string(clip), SynthesiseClip(clip, kRate), nullptr};
    s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.wave.samples.data()),
                                static_cast<Uint32>(s.wave.samples.size() * sizeof(std::int16_t)));
    if (!s.chunk) return -1;
    sounds.push_back(std::move(s));
    return static_cast<int>(sounds.size()) - 1;
  }

  void Apply(int channel) {
    Mix_Volume(channel, static_cast<int>(std::lround(channels[static_cast<std::size_t>(channel)].loudness * master *
                                                     MIX_MAX_VOLUME)));
  }

  bool Play(const Voice& voice) {
    int sameSound = 0, free = -1;
    for (int c = 0; c < kChannels; ++c) {
      const Voice& v = channels[static_cast<std::size_t>(c)];
      if (v.source == 0) {
        if (free < 0) free = c;
      } else if (v.sound == voice.sound) {
        ++sameSound;
      }
    }
    if (free < 0 || sameSound >= kVoicesPerSound) return false;
    channels[static_cast<std::size_t>(free)] = voice;
    Apply(free);
    if (Mix_PlayChannel(free, sounds[static_cast<std::size_t>(voice.sound)].chunk, voice.repeat ? -1 : 0) < 0) {
      channels[static_cast<std::size_t>(free)] = {};
      return false;
    }
    return true;
  }

  // Ends what `source` plays or waits to play.
  void Silence(std::uint32_t source) {
    for (int c = 0; c < kChannels; ++c) {
      if (channels[static_cast<std::size_t>(c)].source != source) continue;
      Mix_HaltChannel(c);
      channels[static_cast<std::size_t>(c)] = {};
    }
    std::erase_if(waiting, [&](const Voice& v) { return v.source == source; });
  }

  void SilenceAll() {
    Mix_HaltChannel(-1);
    channels.fill({});
    waiting.clear();
  }

  void Start(const gloam::SoundNotice& n) {
    Silence(n.source);
    const int sound = SoundFor(n.clip);
    if (sound < 0) return;
    // Scene clips may run longer than the sound made for them (a two-minute
    // track, a short loop): the sound repeats until the game stops it.
    const bool repeat = n.loop || n.clipLength > sounds[static_cast<std::size_t>(sound)].wave.seconds + 0.05f;
    const Voice voice{n.source, sound, repeat, SourceLoudness(n)};
    // A repeating sound waits for a channel; a one-shot without one is not heard.
    if (!Play(voice) && repeat) waiting.push_back(voice);
  }

  void ChangeVolume(const gloam::SoundNotice& n) {
    for (int c = 0; c < kChannels; ++c) {
      if (channels[static_cast<std::size_t>(c)].source != n.source) continue;
      channels[static_cast<std::size_t>(c)].loudness = SourceLoudness(n);
      Apply(c);
    }
    for (Voice& v : waiting)
      if (v.source == n.source) v.loudness = SourceLoudness(n);
  }

  void ChangeMaster(float volume) {
    master = std::clamp(volume, 0.0f, 1.0f);
    for (int c = 0; c < kChannels; ++c)
      if (channels[static_cast<std::size_t>(c)].source != 0) Apply(c);
    for (int c = kChannels; c < kChannels + kCueChannels; ++c) Mix_Volume(c, MasterLevel());
  }

  int MasterLevel() const { return static_cast<int>(std::lround(master * MIX_MAX_VOLUME)); }

  void PlayCue(SoundCue cue) {
    const auto i = static_cast<std::size_t>(cue);
    if (master <= 0 || i >= cues.size() || !cues[i].chunk) return;
    const int channel = kChannels + nextCueChannel;
    nextCueChannel = (nextCueChannel + 1) % kCueChannels;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MasterLevel());
    Mix_PlayChannel(channel, cues[i].chunk, 0);
  }

  void PlayWaiting() {
    for (std::size_t i = 0; i < waiting.size();) {
      if (Play(waiting[i])) {
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }

  static float SourceLoudness(const gloam::SoundNotice& n) { return n.muted ? 0 : std::clamp(n.volume, 0.0f, 1.0f); }

  std::vector<Sound> sounds;
  std::vector<Sound> cues;  // by SoundCue
  int nextCueChannel = 0;
  std::array<Voice, kChannels> channels{};
  std::vector<Voice> waiting;
  float master = 1;
  const gloam::Engine* engine = nullptr;
};

bool DesktopAudio::Open() {
  if (tried_) return mixer_ != nullptr;
  tried_ = true;
  const char* error = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
  } else if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (error) {
    std::fprintf(stderr, "gloamrest-desktop: no audio device (%s), so the window runs silent.\n", error);
    return false;
  }
  Mix_AllocateChannels(kChannels + kCueChannels);
  mixer_.reset(new Mixer());
  for (int c = 0; c < kSoundCueCount; ++c) {
    Mixer::Sound s{{}, SynthesiseCue(static_cast<SoundCue>(c), kRate), nullptr};
    s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.wave.samples.data()),
                                static_cast<Uint32>(s.wave.samples.size() * sizeof(std::int16_t)));
    mixer_->cues.push_back(std::move(s));
  }
  mixer_->sounds.reserve(16);
  mixer_->waiting.reserve(128);
  // Made now, so that the first frames do not wait for them.
  for (const char* clip : {"menuMusic1", "menuMusic2", "menuMusic3", "levelTheme", "zombieGroan"})
    mixer_->SoundFor(clip);
  return true;
}

void DesktopAudio::Update(gloam::Engine& engine) {
  if (!mixer_) return;
  gloam::SoundNotices& notices = engine.sounds();
  if (mixer_->engine != &engine || !notices.listening()) {
    // Another engine (or one that stopped listening): start from what plays now.
    mixer_->SilenceAll();
    mixer_->engine = &engine;
    notices.Listen(false);
    notices.Listen(true);
  }
  for (const gloam::SoundNotice& n : notices.Take()) {
    switch (n.kind) {
      case gloam::SoundNotice::Kind::Started: mixer_->Start(n); break;
      case gloam::SoundNotice::Kind::Stopped: mixer_->Silence(n.source); break;
      case gloam::SoundNotice::Kind::VolumeChanged: mixer_->ChangeVolume(n); break;
      case gloam::SoundNotice::Kind::MasterVolumeChanged: mixer_->ChangeMaster(n.masterVolume); break;
    }
  }
  mixer_->PlayWaiting();
}

void DesktopAudio::Play(SoundCue cue) {
  if (mixer_) mixer_->PlayCue(cue);
}

void DesktopAudio::Close(Mixer* mixer) { delete mixer; }

DesktopAudio::~DesktopAudio() = default;

}  // namespace gloamrest::desktop
