/*
 * Turns sound decisions into SDL2_mixer calls. Open brings up the device once, creates the Mixer
 * and gives it to the rules as their output. After that Update and Play only forward to the rules,
 * which answer by calling back into Mixer to start, stop or set the gain of a channel. Sounds are
 * known by their index in one vector, so the order in which they become ready matters. If Open
 * fails there is no mixer, and both calls do nothing.
 */
#include "audio/DesktopAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include "SoundMixerRules.h"

namespace gloamrest::desktop {
namespace {

constexpr int kRate = 44100;

}  // namespace

// SDL2_mixer playing what the shared rules decide: one mixer channel per
// rules' channel, a chunk per sound over its wave's samples.
struct DesktopAudio::Mixer final : SoundMixerRules::Output {
  struct Sound {
    Wave wave;
    Mix_Chunk* chunk = nullptr;
  };

  // Channels are halted before their chunks are freed, and the device closes before its SDL
  // subsystem. The sample vectors are members, so they outlive this body and every chunk that
  // points into them.
  ~Mixer() {
    Mix_HaltChannel(-1);
    for (Sound& s : sounds) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Ready(int sound, std::string_view, Wave wave) override {
    // A sound's number is its place in the vector, so only the next free index is accepted.
    if (sound != static_cast<int>(sounds.size())) return false;
    Sound s{std::move(wave), nullptr};
    // The chunk borrows the samples instead of copying them. Moving the Sound into the vector
    // keeps the heap buffer, so the pointer stays valid.
    s.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.wave.samples.data()),
                                static_cast<Uint32>(s.wave.samples.size() * sizeof(std::int16_t)));
    if (!s.chunk) return false;
    sounds.push_back(std::move(s));
    return true;
  }

  bool Start(int channel, int sound, bool repeat, float gain) override {
    SetGain(channel, gain);
    // A loop count of -1 repeats until halted; 0 plays once.
    return Mix_PlayChannel(channel, sounds[static_cast<std::size_t>(sound)].chunk, repeat ? -1 : 0) >= 0;
  }

  void Stop(int channel) override { Mix_HaltChannel(channel); }

  void SetGain(int channel, float gain) override {
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  }

  std::vector<Sound> sounds;
  std::optional<SoundMixerRules> rules;
};

bool DesktopAudio::Open() {
  if (tried_) return mixer_ != nullptr;
  // Set before the attempt, so a failed open is neither retried nor reported again.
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
  Mix_AllocateChannels(SoundMixerRules::kAllChannels);
  mixer_.reset(new Mixer());
  mixer_->sounds.reserve(16);
  SoundMixerRules& rules = mixer_->rules.emplace(*mixer_, kRate);
  rules.MakeCues();
  // Made now, so that the first frames do not wait for them.
  for (const char* clip : {"menuMusic1", "menuMusic2", "menuMusic3", "levelTheme", "zombieGroan"}) rules.SoundFor(clip);
  return true;
}

void DesktopAudio::Update(gloam::Engine& engine) {
  if (mixer_) mixer_->rules->Follow(engine);
}

void DesktopAudio::Play(SoundCue cue) {
  if (mixer_) mixer_->rules->PlayCue(cue);
}

void DesktopAudio::Close(Mixer* mixer) { delete mixer; }

DesktopAudio::~DesktopAudio() = default;

}  // namespace gloamrest::desktop
