/*
 * Checks what a host is told about sounds through the engine's SoundNotices. Game code plays,
 * stops and changes AudioSources; once a host listens, the engine collects a notice for each
 * start, stop and volume change, and the host drains them with Take. The fixture copies drained
 * notices into Heard values, so tests can compare them after the scene or source behind them has
 * gone. Many tests first load, listen and drain one frame, so that the looping hum's start and the
 * master volume do not mix with what they check.
 */
#include <gloamrest/engine/media/SoundNotices.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/AudioSource.h>

namespace {

using Kind = gloam::SoundNotice::Kind;

// A power of two, so adding up frames is exact in floating point: 32 frames are exactly 0.5 s, the
// length of the ping.
constexpr float kFrame = 1.0f / 64;

// Hum starts by itself and loops, Ping sounds only when played, and Quiet has no clip, so playing
// it makes no sound until a test gives it one.
constexpr const char* kScene = R"({"assets": {"audio": [{"name": "hum", "length": 2}, {"name": "ping", "length": 0.5}]},
  "objects": [
    {"name": "Hum", "components": [{"type": "AudioSource",
      "fields": {"clip": "hum", "loop": true, "playOnAwake": true, "volume": 0.5}}]},
    {"name": "Ping", "components": [{"type": "AudioSource", "fields": {"clip": "ping"}}]},
    {"name": "Quiet", "components": [{"type": "AudioSource"}]}
  ]})";

// What a host keeps of one notice, copied out of the span.
struct Heard {
  Kind kind;
  std::uint32_t source;
  std::string clip;
  float volume;
  bool muted;
  bool loop;
  float master;
  float loudness;
};

class SoundNoticesTest : public ::testing::Test {
protected:
  // Loads no scene, so a test can choose whether the host listens before or after the scene
  // starts.
  void SetUp() override { engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{}); }
  void Load() { engine->LoadSceneFromText("sounds.json", kScene); }
  // The name must be in the loaded scene and carry an AudioSource, as neither lookup is checked.
  // The reference is good only as long as that source lives.
  gloam::AudioSource& Source(const char* name) { return *engine->Find(name)->GetComponent<gloam::AudioSource>(); }
  // Draining empties the collection: a second Take without new events gives nothing.
  std::vector<Heard> Take() {
    std::vector<Heard> out;
    for (const gloam::SoundNotice& n : engine->sounds().Take())
      out.push_back({n.kind, n.source, std::string(n.clip), n.volume, n.muted, n.loop, n.masterVolume, n.loudness()});
    return out;
  }
  // Drains after each frame, so the notices of several frames come back in the order they were
  // raised and do not pile up.
  std::vector<Heard> StepAndTake(int frames = 1) {
    std::vector<Heard> all;
    for (int i = 0; i < frames; ++i) {
      engine->Step(kFrame);
      for (Heard& h : Take()) all.push_back(std::move(h));
    }
    return all;
  }

  std::unique_ptr<gloam::Engine> engine;
};

TEST_F(SoundNoticesTest, AHostListeningFromTheStartHearsTheMasterVolumeThenEveryStart) {
  engine->sounds().Listen(true);
  Load();
  const std::vector<Heard> heard = StepAndTake();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].kind, Kind::MasterVolumeChanged);
  // The master volume belongs to no source and carries id 0; real sources have ids other than 0.
  EXPECT_EQ(heard[0].source, 0u);
  EXPECT_FLOAT_EQ(heard[0].master, 1.0f);
  EXPECT_EQ(heard[1].kind, Kind::Started);
  EXPECT_EQ(heard[1].clip, "hum");
  EXPECT_TRUE(heard[1].loop);
  EXPECT_FLOAT_EQ(heard[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(heard[1].loudness, 0.5f);
  EXPECT_NE(heard[1].source, 0u);
  EXPECT_TRUE(StepAndTake(10).empty()) << "a sound that goes on is not told again";
}

TEST_F(SoundNoticesTest, AOneShotStopsWhenItsLengthHasRunInRealTime) {
  Load();
  engine->sounds().Listen(true);
  StepAndTake();
  engine->SetTimeScale(0);  // clips keep real time: a frozen game still ends them
  Source("Ping").Play();
  // No Step in between: a start is told as soon as Play is called.
  std::vector<Heard> heard = Take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::Started);
  EXPECT_EQ(heard[0].clip, "ping");
  EXPECT_FALSE(heard[0].loop);
  const std::uint32_t id = heard[0].source;
  EXPECT_TRUE(StepAndTake(30).empty()) << "0.47 s into a 0.5 s clip";
  // 30 frames are 0.469 s; three more make 0.516 s and pass the clip's end, which gives exactly
  // one stop.
  heard = StepAndTake(3);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::Stopped);
  EXPECT_EQ(heard[0].source, id);
  EXPECT_EQ(heard[0].clip, "ping");

  Source("Ping").Play();
  heard = Take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].source, id) << "a source keeps its id from play to play";
}

TEST_F(SoundNoticesTest, PlayingAgainRestartsWithoutAStop) {
  Load();
  engine->sounds().Listen(true);
  StepAndTake();
  Source("Ping").Play();
  StepAndTake(10);
  Source("Ping").Play();
  const std::vector<Heard> heard = Take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::Started);
  // These 30 frames end 40 frames, 0.625 s, after the first Play. Without the restart the 0.5 s
  // clip would have stopped by now.
  EXPECT_TRUE(StepAndTake(30).empty()) << "the restart runs its whole length again";
}

TEST_F(SoundNoticesTest, VolumeMuteAndMasterChangesAreTold) {
  Load();
  engine->sounds().Listen(true);
  StepAndTake();
  gloam::AudioSource& hum = Source("Hum");

  // The volume is a plain field, so no call announces the change; it is told by the next Step.
  hum.volume = 0.25f;
  std::vector<Heard> heard = StepAndTake();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::VolumeChanged);
  EXPECT_FLOAT_EQ(heard[0].volume, 0.25f);

  hum.mute = true;
  heard = StepAndTake();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].muted);
  EXPECT_FLOAT_EQ(heard[0].loudness, 0.0f);
  hum.mute = false;
  // Drains the notice for unmuting, so that the next one can only be the master volume.
  StepAndTake();

  gloam::AudioListener::setVolume(0.4f);
  heard = StepAndTake();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::MasterVolumeChanged);
  EXPECT_FLOAT_EQ(heard[0].master, 0.4f);

  // Playing again gives a start notice that carries both volumes: 0.25 times 0.4 is 0.1.
  hum.Play();
  heard = Take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FLOAT_EQ(heard[0].loudness, 0.1f) << "a source's volume times the master volume";
}

// One way to silence a source, with a name that serves both as the test's suffix and in failure
// messages.
struct SilenceCase {
  const char* what;
  std::function<void(gloam::Engine&, gloam::AudioSource&)> silence;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.what; }

class SoundSilenced : public SoundNoticesTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SoundSilenced, EveryWayASourceFallsSilentIsOneStop) {
  Load();
  engine->sounds().Listen(true);
  StepAndTake();
  gloam::AudioSource& hum = Source("Hum");
  // Some cases destroy the source, so hum must not be used after this call. The checks below read
  // only the copied notice and the engine's count.
  GetParam().silence(*engine, hum);
  const std::vector<Heard> heard = StepAndTake();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::Stopped);
  // The clip's name is still told when the source is destroyed or its clip has been set to null.
  EXPECT_EQ(heard[0].clip, "hum");
  EXPECT_EQ(engine->sounds().playingCount(), 0u);
  EXPECT_TRUE(StepAndTake(5).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SoundSilenced,
    ::testing::Values(
        SilenceCase{"Stop", [](gloam::Engine&, gloam::AudioSource& s) { s.Stop(); }},
        SilenceCase{"Disabled", [](gloam::Engine&, gloam::AudioSource& s) { s.SetEnabled(false); }},
        SilenceCase{"Deactivated", [](gloam::Engine&, gloam::AudioSource& s) { s.gameObject().SetActive(false); }},
        SilenceCase{"Destroyed", [](gloam::Engine& e, gloam::AudioSource& s) { e.Destroy(&s.gameObject()); }},
        SilenceCase{"SceneUnloaded",
                    [](gloam::Engine& e, gloam::AudioSource&) { e.LoadSceneFromText("empty.json", R"({"objects": []})"); }},
        SilenceCase{"ClipTakenAway", [](gloam::Engine&, gloam::AudioSource& s) { s.clip = nullptr; }}),
    [](const auto& info) { return std::string(info.param.what); });

// A stopped source's place goes to another playing one: stopping them in any
// order still tells each stop once, with its own id and clip.
TEST_F(SoundNoticesTest, SourcesStoppedInAnyOrderAreEachToldOnce) {
  Load();
  engine->sounds().Listen(true);
  Source("Ping").Play();
  // Quiet borrows the hum's clip so that three sources play at once. That is why its stop is
  // expected to name "hum" as well.
  Source("Quiet").clip = Source("Hum").clip;
  Source("Quiet").Play();
  StepAndTake();
  ASSERT_EQ(engine->sounds().playingCount(), 3u);
  // Ping goes last, but only a few frames have passed by then, far less than its 0.5 s, so its
  // stop comes from the call and not from running out.
  for (const char* name : {"Hum", "Quiet", "Ping"}) {
    Source(name).Stop();
    const auto heard = StepAndTake();
    ASSERT_EQ(heard.size(), 1u) << name;
    EXPECT_EQ(heard[0].kind, Kind::Stopped) << name;
    EXPECT_EQ(heard[0].clip, name == std::string("Ping") ? "ping" : "hum") << name;
  }
  EXPECT_EQ(engine->sounds().playingCount(), 0u);
  Source("Quiet").Play();  // heard again after all that
  // The checked at() makes an empty result an exception instead of a read past the end.
  EXPECT_EQ(StepAndTake().at(0).kind, Kind::Started);
}

TEST_F(SoundNoticesTest, AHostThatJoinsLateHearsWhatPlaysNowAndNothingOfThePast) {
  Load();
  engine->Step(kFrame);
  Source("Ping").Play();
  Source("Quiet").Play();  // no clip: nothing to hear
  // 40 frames are 0.625 s, longer than the 0.5 s ping.
  for (int i = 0; i < 40; ++i) engine->Step(kFrame);  // the ping has run out
  Source("Ping").Play();
  Source("Ping").Stop();
  EXPECT_TRUE(engine->sounds().Take().empty()) << "not listening: nothing is collected";

  engine->sounds().Listen(true);
  // Listen itself reports the present state, with no Step needed: first the sources playing now,
  // then the master volume. The ping's plays and its stop are all in the past and are not told.
  const std::vector<Heard> heard = Take();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].kind, Kind::Started);
  EXPECT_EQ(heard[0].clip, "hum");
  EXPECT_EQ(heard[1].kind, Kind::MasterVolumeChanged);
}

TEST_F(SoundNoticesTest, AHostThatNeverDrainsLosesOnlyWhatIsPastTheCapacity) {
  Load();
  engine->sounds().Listen(true);
  gloam::AudioSource& ping = Source("Ping");
  // Ten plays past the capacity, plus the two notices told by Listen, leave twelve dropped. Each
  // replay counts as one start, without a stop before it.
  const std::size_t plays = gloam::SoundNotices::kCapacity + 10;
  for (std::size_t i = 0; i < plays; ++i) ping.Play();
  // Listening told the hum and the master volume first; the plays fill the rest.
  EXPECT_EQ(engine->sounds().dropped(), plays + 2 - gloam::SoundNotices::kCapacity);
  EXPECT_EQ(engine->sounds().Take().size(), gloam::SoundNotices::kCapacity);
  EXPECT_EQ(engine->sounds().Take().size(), 0u);
}

TEST_F(SoundNoticesTest, TheBuiltInMenuPlaysOneOfItsTracksAtTheStoredMusicVolume) {
  // The stored volumes are set before the menu loads, so its music can start with them: 0.6
  // becomes the source's own volume and 0.5 the master volume.
  gloam::Prefs::SetFloat(keys::MusicVolume, 0.6f);
  gloam::Prefs::SetFloat(keys::MainVolume, 0.5f);
  engine->sounds().Listen(true);
  engine->LoadScene("menu");
  std::vector<Heard> started;
  for (const Heard& h : StepAndTake(3))
    if (h.kind == Kind::Started) started.push_back(h);
  ASSERT_EQ(started.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests a prefix; which of the tracks
  // plays is left open.
  EXPECT_EQ(started[0].clip.rfind("menuMusic", 0), 0u) << started[0].clip;
  EXPECT_FLOAT_EQ(started[0].volume, 0.6f);
  EXPECT_FLOAT_EQ(started[0].master, 0.5f);
}

}  // namespace
