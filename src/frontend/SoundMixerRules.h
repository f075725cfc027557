#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SoundCue.h"
#include "Synth.h"

namespace gloam {
class Engine;
struct SoundNotice;
}  // namespace gloam

namespace gloamrest::frontend {

// What the engine's sound notices and the cues make heard, the same for the
// window and the page: which sound a clip name gets (made once, with Synth),
// which channel plays it, whether it repeats or waits for a channel, and how
// loud it is. The front-end's Output does the playing; the rules never touch
// a device.
class SoundMixerRules {
public:
  // Channels for the notices' sources.
  static constexpr int kChannels = 32;
  // A hundred groaning zombies would drown everything else: a few voices per sound.
  static constexpr int kVoicesPerSound = 4;
  // Cues play on channels of their own, after the notices' ones, taken in turn.
  static constexpr int kCueChannels = 8;
  static constexpr int kAllChannels = kChannels + kCueChannels;

  // The front-end's player: one voice per channel (0 to kAllChannels - 1),
  // and a gain of 0 to 1 that scales it.
  class Output {
  public:
    // A sound was made: keep what playing it needs under `sound` (numbered
    // from 0 in the order they are made). `name` is the clip's, or for a cue
    // its CueName. False when it cannot be played; the same clip is then
    // tried again when next heard.
    virtual bool Ready(int sound, std::string_view name, Wave wave) = 0;
    // Plays `sound` on `channel` (free: Stop was called or it never played)
    // from its beginning, at `gain`, repeating it until stopped. False when it
    // could not start.
    virtual bool Start(int channel, int sound, bool repeat, float gain) = 0;
    // Ends what `channel` plays; nothing when it is silent.
    virtual void Stop(int channel) = 0;
    // Changes the gain of what `channel` plays, or of what it plays next.
    virtual void SetGain(int channel, float gain) = 0;

  protected:
    ~Output() = default;
  };

  // What one source wants heard; on a channel, or waiting for one.
  struct Voice {
    std::uint32_t source = 0;  // 0: the channel is free
    int sound = -1;
    bool repeat = false;
    float loudness = 0;  // the source's own share, before the master volume
  };

  // Sounds are made at `rate` frames per second.
  SoundMixerRules(Output& output, int rate);

  // Makes the cues' sounds (those not made yet).
  void MakeCues();
  // Makes one cue's sound, unless it is made; its sound, -1 when the output
  // refused it.
  int MakeCue(SoundCue cue);
  // Makes the sound of `clip` now, so that the first frame that plays it
  // does not wait for it; -1 when the output refused it.
  int SoundFor(std::string_view clip);

  // Once per frame after Engine::Step: applies the engine's notices, then
  // starts sounds that waited for a channel. The first call on an engine (or
  // on one that stopped listening) silences everything and listens afresh,
  // so it hears what plays now.
  void Follow(gloam::Engine& engine);
  // One notice; Follow calls it for each.
  void Apply(const gloam::SoundNotice& notice);
  // Starts what waited for a channel, oldest first, as channels free up.
  void PlayWaiting();
  // Starts a cue at the master volume as the notices last told it (the music
  // volume is the music's alone). A master of 0 plays nothing.
  void PlayCue(SoundCue cue);
  // Ends every sound, cues too, and forgets what waited.
  void SilenceAll();

  float master() const { return master_; }
  // The master volume times the voice's share: what its channel's gain is.
  float GainOf(const Voice& voice) const { return voice.loudness * master_; }
  // What notice channel `c` (below kChannels) holds.
  const Voice& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  const std::vector<Voice>& waiting() const { return waiting_; }
  // The sound a cue plays, -1 before MakeCues (or when the output refused it).
  int CueSound(SoundCue cue) const { return cueSounds_[static_cast<std::size_t>(cue)]; }

  // What a source sounds at before the master volume: 0 when muted.
  static float SourceLoudness(const gloam::SoundNotice& notice);
  // "swipe", "knock", "kill", "hitTaken", "bossTap", "coin", "pickup".
  static std::string_view CueName(SoundCue cue);

private:
  struct Clip {
    std::string name;
    int sound;
  };

  bool Play(const Voice& voice);
  void Silence(std::uint32_t source);
  void Start(const gloam::SoundNotice& notice);
  void ChangeVolume(const gloam::SoundNotice& notice);
  void ChangeMaster(float volume);
  int Make(std::string_view name, Wave wave);

  Output& output_;
  int rate_;
  std::vector<float> seconds_;  // by sound: the sounds the output holds, cues among them
  std::vector<Clip> clips_;
  std::array<int, kSoundCueCount> cueSounds_ = [] {
    std::array<int, kSoundCueCount> none{};
    none.fill(-1);
    return none;
  }();
  int nextCueChannel_ = 0;
  std::array<Voice, kChannels> channels_{};
  std::vector<Voice> waiting_;
  float master_ = 1;
  const gloam::Engine* engine_ = nullptr;
};

}  // namespace gloamrest::frontend
