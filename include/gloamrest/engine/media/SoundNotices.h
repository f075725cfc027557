#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

struct AudioClip;
class AudioSource;
class Engine;

/// What a host hears of one audio source (or of the master volume).
struct SoundNotice {
  enum class Kind : std::uint8_t {
    /// The source starts its clip from the beginning. A source that was
    /// playing already restarts: its former sound ends.
    Started,
    /// The source went silent: stopped, disabled, deactivated, destroyed with
    /// its scene, or its clip ran its length without looping.
    Stopped,
    /// The volume or the mute flag of a playing source changed.
    VolumeChanged,
    /// The master (listener) volume changed; `source` is 0 and the clip empty.
    MasterVolumeChanged,
  };

  Kind kind = Kind::Started;
  /// Names one audio source for as long as the engine lives (1 and up); the
  /// same source keeps its id across plays and pool reuse.
  std::uint32_t source = 0;
  /// The clip's name as scene data gives it; valid while the engine lives.
  std::string_view clip;
  /// The clip's length in seconds from scene data; a host whose own sound is
  /// shorter repeats it until Stopped.
  float clipLength = 0;
  bool loop = false;
  /// The source's volume as set (scene data or game code), normally 0 to 1.
  float volume = 1;
  bool muted = false;
  /// The engine's master volume (what the settings apply), 0 to 1.
  float masterVolume = 1;

  /// What the source should sound at, 0 to 1: volume × master, 0 when muted.
  float Loudness() const;
};

/// The sounds of one engine as notices a host drains, so that a window or an
/// embedding engine plays what the game starts and stops. Off until a host
/// calls Listen(true); the headless game keeps only its list of playing
/// sources. Reached through `Engine::Sounds()`.
///
///   engine.sounds().Listen(true);
///   for (;;) {
///     engine.Step(dt);
///     for (const gloam::SoundNotice& n : engine.sounds().Take()) mixer.Apply(n);
///   }
///
/// No allocation per frame once warm: the buffers keep their capacity, and a
/// clip name is copied once, the first time it plays.
class SoundNotices {
public:
  /// At most this many notices wait between two Take calls; later ones are
  /// dropped and counted (a host that drains every frame never gets near it).
  static constexpr std::size_t kCapacity = 4096;

  explicit SoundNotices(const Engine& engine);
  SoundNotices(const SoundNotices&) = delete;
  SoundNotices& operator=(const SoundNotices&) = delete;

  /// Starts (or stops) collecting notices. Turning it on reports every source
  /// playing at that moment as Started, then one MasterVolumeChanged, so a host
  /// that joins late hears the same as one that listened from the start.
  /// Turning it off drops the notices not yet taken.
  void Listen(bool on);
  bool listening() const { return listening_; }

  /// The notices since the last call, oldest first, after checking the playing
  /// sources for clips that ran out, volume and mute changes and the master
  /// volume. Call once per frame after Engine::Step. The span stays valid
  /// until the next call; empty while not listening.
  std::span<const SoundNotice> Take();

  /// Notices lost because more than kCapacity waited; 0 for a host that drains.
  std::uint64_t dropped() const { return dropped_; }
  /// How many sources are playing now, as the last notices tell it.
  std::size_t playingCount() const { return playing_.size(); }

private:
  friend class AudioSource;  // the only one that tells of plays and stops
  void SourceStarted(AudioSource& source);
  void SourceStopped(AudioSource& source);

  struct Playing {
    AudioSource* source;
    const AudioClip* clip;
    float volume;
    bool muted;
  };

  void Push(SoundNotice::Kind kind, const AudioSource& source);
  void PushMaster();
  std::string_view Intern(const std::string& name);
  Playing* Find(const AudioSource& source);
  void Check();

  const Engine& engine_;
  bool listening_ = false;
  std::vector<SoundNotice> pending_;
  std::vector<SoundNotice> taken_;
  std::vector<Playing> playing_;
  std::set<std::string, std::less<>> names_;
  std::uint32_t nextId_ = 1;
  float reportedMaster_ = 1;
  std::uint64_t dropped_ = 0;
};

}  // namespace gloam
