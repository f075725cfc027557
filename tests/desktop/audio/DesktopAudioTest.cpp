/*
 * Records what the window's sound sends to SDL's disk driver and checks its loudness against the
 * stored volumes. Each recording builds a fresh engine, stores the volumes, loads a scene, steps
 * engine and sound together, then lets the driver write on in real time before the file is read
 * back. Levels are compared as ratios to a reference recording, so the tests do not depend on how
 * loud an asset is. The last suite gives SDL drivers that cannot open and checks that the window
 * carries on without sound.
 */
#include "audio/DesktopAudio.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

namespace fs = std::filesystem;
using gloamrest::desktop::DesktopAudio;

// Game time per step, in seconds. It is separate from the driver's real time, which goes on
// between steps.
constexpr float kFrame = 1.0f / 60;
constexpr int kRate = 44100;  // what the window opens, two channels of 16 bits
constexpr double kListenSeconds = 0.5;

// An empty field is not written to Prefs at all, which is a different case from storing 0.
struct Stored {
  std::optional<float> musicVolume = {};
  std::optional<float> mainVolume = {};
};

// Runs an engine with the window's sound on SDL's disk driver and returns the
// samples the mixer wrote once the scene's sounds began.
class DiskRecording {
public:
  explicit DiskRecording(std::string scene) : scene_(std::move(scene)) {}

  // `gameSeconds` of frames run before listening (zombies need a few to come);
  // `then` acts on the window's sound after them.
  std::vector<std::int16_t> Record(const Stored& stored, float gameSeconds = 3 * kFrame,
                                   const std::function<void(DesktopAudio&)>& then = {}) {
    // Tests run side by side, each in its own process.
    const fs::path file = fs::path(::testing::TempDir()) /
                          ("gloam-audio-" + std::to_string(getpid()) + "-" + std::to_string(++count_) + ".raw");
    // The sizes read below must count this run's bytes, not those of an older file of the same
    // name.
    fs::remove(file);
    // Must come before audio.Open, as SDL picks its driver and output file from these when the
    // device opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
      // The inner block ends the sound first and then the engine, in reverse order of declaration,
      // before the file is read.
      gloam::EngineOptions options;
      options.seed = 11;
      gloam::Engine engine{std::move(options)};
      // Stored after the engine exists and before the scene loads, so the scene starts with these
      // volumes in place.
      if (stored.musicVolume) gloam::Prefs::SetFloat(keys::MusicVolume, *stored.musicVolume);
      if (stored.mainVolume) gloam::Prefs::SetFloat(keys::MainVolume, *stored.mainVolume);
      engine.LoadScene(scene_);
      DesktopAudio audio;
      if (!audio.Open()) {
        ADD_FAILURE() << "the disk driver did not open";
        // ADD_FAILURE does not stop the test; an empty recording lets the caller go on, with a
        // Level of 0.
        return {};
      }
      // Whatever the driver wrote up to here, before the first step, is cut from the result.
      const std::uintmax_t before = fs::file_size(file);
      for (float t = 0; t < gameSeconds; t += kFrame) {
        engine.Step(kFrame);
        audio.Update(engine);
      }
      // Runs before the wait, so a cue played here falls within the recorded stretch.
      if (then) then(audio);
      // The driver writes in real time; the engine is not stepped meanwhile, so what
      // plays stays the same.
      const auto wanted = before + static_cast<std::uintmax_t>(2 * kListenSeconds * kRate * 4);
      // The wanted size is 2 * 0.5 s * 44100 * 4 bytes = 176400, one second of sound. That is
      // twice what Level measures, which leaves room for silence at the start. The deadline keeps
      // a stalled driver from hanging the test.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (fs::file_size(file) < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_GE(fs::file_size(file), wanted) << "the disk driver stalled";
      startByte_ = before;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> all((fs::file_size(file)) / 2);
    in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size() * 2));
    fs::remove(file);
    // Bytes become 16-bit samples by halving: a start at byte 4096 is sample 2048.
    return {all.begin() + static_cast<std::ptrdiff_t>(startByte_ / 2), all.end()};
  }

private:
  std::string scene_;
  // Set inside the block in Record and read after it, when `before` is out of scope.
  std::uintmax_t startByte_ = 0;
  // Shared by all instances, so two recorders in one process never pick the same file name; the
  // process id keeps processes apart.
  static inline int count_ = 0;
};

// The root mean square of `seconds` of sound from its first non-zero sample; 0 for silence.
double Level(const std::vector<std::int16_t>& samples, double seconds = kListenSeconds) {
  // Skipping the lead-in matters because its length varies with timing, and its zeros would pull
  // the mean down.
  std::size_t onset = 0;
  while (onset < samples.size() && samples[onset] == 0) ++onset;
  // Leaves early for silence and for an empty recording, which would otherwise divide by zero
  // below.
  if (onset == samples.size()) return 0;
  // Two interleaved channels double the count: 0.5 s is 44100 samples. A shorter recording is
  // measured to its end.
  const std::size_t end = std::min(samples.size(), onset + static_cast<std::size_t>(seconds * kRate * 2));
  double sum = 0;
  for (std::size_t i = onset; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  // For example, 0, 300, -300 skips the zero and gives sqrt(180000 / 2) = 300.
  return std::sqrt(sum / static_cast<double>(end - onset));
}

// Stricter than Level: a single non-zero sample is enough to tell a recording from silence.
std::size_t Sounding(const std::vector<std::int16_t>& samples) {
  std::size_t n = 0;
  for (std::int16_t s : samples) n += s != 0;
  return n;
}

struct LevelCase {
  const char* what;
  Stored stored;
  double share;  // of the level at full music and master volume
};

void ExpectLevelsFollowTheSettings(const std::string& scene, const std::vector<LevelCase>& cases) {
  DiskRecording recording(scene);
  const double full = Level(recording.Record({.musicVolume = 1.0f}));
  // Also guards the division below; a reference near 0 would make each ratio meaningless.
  ASSERT_GT(full, 100) << "music reaches the driver at full volume";
  for (const LevelCase& c : cases) {
    const double level = Level(recording.Record(c.stored));
    // The tolerance is absolute, so a share of 0.25 accepts 0.22 to 0.28.
    EXPECT_NEAR(level / full, c.share, 0.03) << c.what;
  }
}

TEST(DesktopAudioDisk, TheMenuMusicFollowsTheStoredMusicVolumeAndTheMasterVolume) {
  // The two volumes multiply, so a half of each leaves a quarter.
  ExpectLevelsFollowTheSettings("menu", {
      {"music at half", {.musicVolume = 0.5f}, 0.5},
      {"music at a quarter", {.musicVolume = 0.25f}, 0.25},
      {"master at half", {.musicVolume = 1.0f, .mainVolume = 0.5f}, 0.5},
      {"both at half", {.musicVolume = 0.5f, .mainVolume = 0.5f}, 0.25},
  });
}

TEST(DesktopAudioDisk, TheLevelThemeFollowsTheStoredMusicVolumeAndTheMasterVolume) {
  ExpectLevelsFollowTheSettings("game", {
      {"music at half", {.musicVolume = 0.5f}, 0.5},
      {"master at a quarter", {.musicVolume = 1.0f, .mainVolume = 0.25f}, 0.25},
  });
}

TEST(DesktopAudioDisk, AMutedMusicVolumeIsSilent) {
  struct Case {
    const char* what;
    std::string scene;
    Stored stored;
  };
  for (const Case& c : {Case{"menu, music 0", "menu", {.musicVolume = 0.0f}},
                        Case{"menu, music never stored", "menu", {}},
                        Case{"menu, master 0", "menu", {.musicVolume = 1.0f, .mainVolume = 0.0f}},
                        Case{"match, music 0", "game", {.musicVolume = 0.0f}}}) {
    const std::vector<std::int16_t> samples = DiskRecording(c.scene).Record(c.stored);
    // An empty recording would count as silent too, so at least 22050 samples must have arrived
    // before silence means anything.
    EXPECT_GT(samples.size(), static_cast<std::size_t>(kListenSeconds * kRate)) << c.what;
    EXPECT_EQ(Sounding(samples), 0u) << c.what;
  }
}

TEST(DesktopAudioDisk, ZombiesAreHeardInAMatchWithTheMusicMuted) {
  // Six seconds of game time is about 360 steps, against the usual three, which gives zombies time
  // to spawn. With the music at 0, what is left to hear is not the theme.
  const std::vector<std::int16_t> samples = DiskRecording("game").Record({.musicVolume = 0.0f}, 6.0f);
  EXPECT_GT(Level(samples), 100) << "the spawned zombies groan";
}

TEST(DesktopAudioDisk, EachCueIsHeardWhenPlayedAtTheMasterVolumeAndNotOtherwise) {
  using gloamrest::desktop::SoundCue;
  // The menu with its music never given a volume is silent until a cue plays.
  DiskRecording recording("menu");
  // The cue checks below rest on this: any sound in them must then come from the cue.
  ASSERT_EQ(Sounding(recording.Record({})), 0u) << "silent without a cue";
  std::vector<std::vector<std::int16_t>> heard;
  for (int c = 0; c < gloamrest::desktop::kSoundCueCount; ++c) {
    // Relies on the cues being numbered from 0 without gaps up to the count.
    const auto cue = static_cast<SoundCue>(c);
    SCOPED_TRACE("cue " + std::to_string(c));
    const std::vector<std::int16_t> full = recording.Record({}, 3 * kFrame, [&](DesktopAudio& a) { a.Play(cue); });
    const double level = Level(full);
    EXPECT_GT(level, 300) << "heard";
    const double half =
        Level(recording.Record({.mainVolume = 0.5f}, 3 * kFrame, [&](DesktopAudio& a) { a.Play(cue); }));
    EXPECT_NEAR(half / level, 0.5, 0.03) << "at the master volume";
    EXPECT_EQ(Sounding(recording.Record({.mainVolume = 0.0f}, 3 * kFrame, [&](DesktopAudio& a) { a.Play(cue); })), 0u)
        << "a master of 0 is silent";
    std::size_t onset = 0;
    while (onset < full.size() && full[onset] == 0) ++onset;
    // Keeps a tenth of a second from the first sound: 44100 / 5 = 8820 samples over two channels.
    // Starting at the onset lines the cues up, so a different delay alone does not make two of
    // them unequal.
    heard.emplace_back(full.begin() + static_cast<std::ptrdiff_t>(onset),
                       full.begin() + static_cast<std::ptrdiff_t>(std::min(full.size(), onset + kRate / 5)));
  }
  // Unlike happenings sound unlike.
  for (std::size_t i = 0; i < heard.size(); ++i)
    for (std::size_t j = i + 1; j < heard.size(); ++j) EXPECT_NE(heard[i], heard[j]) << "cues " << i << " and " << j;
}

TEST(DesktopAudioDisk, ACueAddsToTheMusicWithoutChangingItsVolume) {
  DiskRecording recording("menu");
  const double music = Level(recording.Record({.musicVolume = 0.5f}));
  ASSERT_GT(music, 100);
  const double both = Level(recording.Record({.musicVolume = 0.5f}, 3 * kFrame, [](DesktopAudio& a) {
    a.Play(gloamrest::desktop::SoundCue::Coin);
  }));
  EXPECT_GT(both, music * 1.05) << "the cue is heard over the music";
  // Once the cue is over, the music goes on at its own volume: the same
  // stretch of music, a second in, sounds alike with and without the cue.
  auto later = [](const std::vector<std::int16_t>& samples) {
    std::size_t onset = 0;
    while (onset < samples.size() && samples[onset] == 0) ++onset;
    // Starts 0.7 s after the onset, 61740 samples in, and measures up to 0.4 s from there.
    const std::size_t from = std::min(samples.size(), onset + static_cast<std::size_t>(0.7 * kRate * 2));
    return Level({samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end()}, 0.4);
  };
  // Holds the recording open for 1.3 s of real time, enough to cover the stretch that ends 1.1 s
  // after the onset. Both recordings wait alike, so they compare the same part of the music.
  auto wait = [](DesktopAudio&) { std::this_thread::sleep_for(std::chrono::milliseconds(1300)); };
  const double musicLater = later(recording.Record({.musicVolume = 0.5f}, 3 * kFrame, wait));
  const double cueLater = later(recording.Record({.musicVolume = 0.5f}, 3 * kFrame, [&](DesktopAudio& a) {
    a.Play(gloamrest::desktop::SoundCue::Coin);
    wait(a);
  }));
  ASSERT_GT(musicLater, 100);
  EXPECT_NEAR(cueLater / musicLater, 1.0, 0.1);
}

// One way for the device to fail to open: `driver` and `file` go into SDL's two environment
// variables.
struct NoDevice {
  const char* what;
  const char* driver;
  const char* file;
};
// GoogleTest finds this by name and prints the case by its label instead of its raw bytes.
void PrintTo(const NoDevice& c, std::ostream* os) { *os << c.what; }

class DesktopAudioWithoutDevice : public ::testing::TestWithParam<NoDevice> {};

TEST_P(DesktopAudioWithoutDevice, OpenSaysOnceThatTheWindowRunsSilentAndTheRestDoesNothing) {
  setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  setenv("SDL_DISKAUDIOFILE", GetParam().file, 1);
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadScene("menu");
  ::testing::internal::CaptureStderr();
  {
    DesktopAudio audio;
    EXPECT_FALSE(audio.Open());
    // A second try must fail as well, yet add no further line to stderr.
    EXPECT_FALSE(audio.Open());
    for (int i = 0; i < 5; ++i) {
      engine.Step(kFrame);
      audio.Update(engine);
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("runs silent"), std::string::npos) << said;
  // Counted after the sound is destroyed, so a line printed by Update or at the end would show up
  // here too.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(engine.sounds().listening()) << "a silent window takes no notices";
}

// The labels become part of the test names, where GoogleTest accepts letters, digits and
// underscores, so they are written without spaces.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DesktopAudioWithoutDevice,
    ::testing::Values(NoDevice{"UnknownDriver", "no-such-driver", ""},
                      NoDevice{"DiskFileInAMissingFolder", "disk", "/nonexistent-gloam-folder/out.raw"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
