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
  /// What a notice tells.
  enum class Kind : std::uint8_t {
    /// The source starts its clip from the beginning. A source that was
    /// playing already restarts: its former sound ends. A playing source
    /// given another clip starts that one (a Started with the new clip).
    Started,
    /// The source went silent: stopped, disabled, deactivated, destroyed with
    /// its scene, or its clip ran its length without looping (told at the
    /// first Take after it ran out).
    Stopped,
    /// The volume or the mute flag of a playing source changed (compared at each Take).
    VolumeChanged,
    /// The master (listener) volume changed; `source` is 0 and the clip empty.
    MasterVolumeChanged,
  };

  /// What happened.
  Kind kind = Kind::Started;
  /// Names one audio source for as long as the engine lives (1 and up); the
  /// same source keeps its id across plays and pool reuse.
  std::uint32_t source = 0;
  /// The clip's name as scene data gives it; valid while the engine lives.
  std::string_view clip;
  /// The clip's length in seconds from scene data; a host whose own sound is
  /// shorter repeats it until Stopped.
  float clipLength = 0;
  /// The source loops: a host repeats its sound until Stopped.
  bool loop = false;
  /// The source's volume as set (scene data or game code), normally 0 to 1.
  float volume = 1;
  /// The source is muted: it plays on, silent.
  bool muted = false;
  /// The engine's master volume (what the settings apply), 0 to 1.
  float masterVolume = 1;

  /// What the source should sound at, 0 to 1: volume × master, 0 when muted.
  float loudness() const;
};

/// The sounds of one engine as notices a host drains, so that a window or an
/// embedding engine plays what the game starts and stops. Off until a host
/// calls Listen(true); the headless game keeps only its list of playing
/// sources. Reached through `Engine::sounds()`; one per engine, made with it.
///
/// ```cpp
///   engine.sounds().Listen(true);
///   for (;;) {
///     engine.Step(dt);
///     for (const gloam::SoundNotice& n : engine.sounds().Take()) mixer.Apply(n);
///   }
/// ```
///
/// A source is told by its id: a host keeps one voice per id, starts it on
/// Started, sets its loudness on VolumeChanged and MasterVolumeChanged, and
/// ends it on Stopped. No allocation per frame once warm: the buffers keep
/// their capacity, and a clip name is copied once, the first time it plays.
class SoundNotices {
public:
  /// At most this many notices wait between two Take calls; later ones
  /// (Stopped ones too) are dropped and counted in dropped(). A host that
  /// drains every frame never gets near it; one that lost notices should
  /// Listen(false) then Listen(true) to hear the playing sources afresh.
  static constexpr std::size_t kCapacity = 4096;

  /// Made by the engine for itself; a host uses Engine::sounds().
  explicit SoundNotices(const Engine& engine);
  SoundNotices(const SoundNotices&) = delete;
  SoundNotices& operator=(const SoundNotices&) = delete;

  /// Starts (or stops) collecting notices. Turning it on reports every source
  /// playing at that moment as Started, then one MasterVolumeChanged, so a host
  /// that joins late hears the same as one that listened from the start.
  /// Turning it off drops the notices not yet taken. Calling it with the
  /// current state does nothing.
  void Listen(bool on);
  /// Whether notices are being collected.
  bool listening() const { return listening_; }

  /// The notices since the last call, oldest first, after checking the playing
  /// sources for clips that ran out, volume and mute changes and the master
  /// volume. Call once per frame after Engine::Step (calling it less often
  /// only delays the notices, up to kCapacity of them). The span stays valid
  /// until the next Take; empty while not listening.
  std::span<const SoundNotice> Take();

  /// Notices lost because more than kCapacity waited, counted since the
  /// engine started (never reset); 0 for a host that drains.
  std::uint64_t dropped() const { return dropped_; }
  /// How many sources are playing now, as the notices tell it: a clip that
  /// ran out counts until the next Take notices it. Kept also while not listening.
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
