#include "PageAudio.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include <emscripten.h>

#include <gloamrest/engine/core/Engine.h>
#include "SoundMixerRules.h"

namespace gloamrest::web {
namespace {

using frontend::kSoundCueCount;
using frontend::SoundCue;
using frontend::SoundMixerRules;
using frontend::Wave;

// audio.js's side; each call passes numbers only, but for a sound's name,
// given once when the sound is made.
EM_JS(int, gloam_audio_rate, (), {
  return typeof gloamrestAudio === 'object' ? gloamrestAudio.rate() : 0;
});
EM_JS(void, gloam_audio_open, (int channels), { gloamrestAudio.open(channels); });
EM_JS(int, gloam_audio_ready, (int sound, const char* name, int nameLength, const std::int16_t* samples, int frames), {
  return gloamrestAudio.ready(sound, UTF8ToString(name, nameLength), HEAP16, samples >> 1, frames) ? 1 : 0;
});
EM_JS(int, gloam_audio_start, (int channel, int sound, int repeat, float gain), {
  return gloamrestAudio.start(channel, sound, repeat !== 0, gain) ? 1 : 0;
});
EM_JS(void, gloam_audio_stop, (int channel), { gloamrestAudio.stop(channel); });
EM_JS(void, gloam_audio_gain, (int channel, float gain), { gloamrestAudio.gain(channel, gain); });

// A track takes 70 to 100 ms to make here (more on a phone), so unlike the
// window the page makes at once only what is heard: then, one a frame, the
// cues and what a match needs first. The menu's other tracks are made when
// their turn comes.
constexpr std::string_view kWarmClips[] = {"zombieGroan", "levelTheme"};
constexpr std::size_t kWarmCues = static_cast<std::size_t>(kSoundCueCount);
constexpr std::size_t kWarmSteps = kWarmCues + std::size(kWarmClips);

}  // namespace

// Web Audio through audio.js: audio.js keeps a buffer per sound, so a
// sound's samples are dropped here once handed over.
struct PageAudio::Player final : SoundMixerRules::Output {
  bool Ready(int sound, std::string_view name, Wave wave) override {
    return gloam_audio_ready(sound, name.data(), static_cast<int>(name.size()), wave.samples.data(),
                             static_cast<int>(wave.samples.size() / 2)) != 0;
  }
  bool Start(int channel, int sound, bool repeat, float gain) override {
    return gloam_audio_start(channel, sound, repeat ? 1 : 0, gain) != 0;
  }
  void Stop(int channel) override { gloam_audio_stop(channel); }
  void SetGain(int channel, float gain) override { gloam_audio_gain(channel, gain); }

  std::optional<SoundMixerRules> rules;
  std::size_t warmed = 0;
};

PageAudio::PageAudio() : player_(std::make_unique<Player>()) {}
PageAudio::~PageAudio() = default;

bool PageAudio::open() const { return player_->rules.has_value(); }

void PageAudio::Update(gloam::Engine& engine) {
  Player& p = *player_;
  if (!p.rules) {
    const int rate = gloam_audio_rate();
    if (rate <= 0) return;
    gloam_audio_open(SoundMixerRules::kAllChannels);
    p.rules.emplace(p, rate);
  } else if (p.warmed < kWarmSteps) {
    const std::size_t step = p.warmed++;
    if (step < kWarmCues)
      p.rules->MakeCue(static_cast<SoundCue>(step));
    else
      p.rules->SoundFor(kWarmClips[step - kWarmCues]);
  }
  p.rules->Follow(engine);
}

void PageAudio::PlayCues(const std::vector<SoundCue>& cues) {
  if (!player_->rules) return;
  for (const SoundCue cue : cues) {
    player_->rules->MakeCue(cue);
    player_->rules->PlayCue(cue);
  }
}

}  // namespace gloamrest::web
