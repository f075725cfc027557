/*
 * Runs the music component in small scenes with a one-second and a three-second track, and once in
 * the real menu. Load builds a fresh engine, stores a volume if the test set one, loads the scene
 * and runs one frame, after which the first track should be playing. Listen then steps the engine
 * and records each track start, from which the tests check order and timing. Seeds are passed in
 * explicitly, so the random choice of track is repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/menus/Music.h>

using ::testing::HasSubstr;

namespace {

constexpr float kFrame = 1.0f / 60;

// The track list is pasted in as JSON, so it must be a complete array. The lengths of 1 and 3
// seconds are repeated in the alternation test and have to change together with it.
std::string MusicScene(const std::string& tracks) {
  return R"({"assets": {"audio": [{"name": "dusk", "length": 1}, {"name": "gloom", "length": 3}]},
    "objects": [{"name": "Music", "components": [{"type": "AudioSource"},
      {"type": "GUIScripts::Music", "fields": {"audioclips": )" + tracks + "}}]}]}";
}

struct MusicTest : ::testing::Test {
  // The returned source belongs to the engine's scene, so the reference is dead after the next
  // Load.
  gloam::AudioSource& Load(const std::string& tracks, std::uint32_t seed = 7) {
    gloam::EngineOptions options;
    options.seed = seed;
    engine.reset();  // one engine at a time
    engine = std::make_unique<gloam::Engine>(std::move(options));
    // Stored once the new engine is in place and before the scene loads, so that the music finds
    // it when it starts.
    if (musicVolume) gloam::Prefs::SetFloat(keys::MusicVolume, *musicVolume);
    engine->LoadSceneFromText("music.json", MusicScene(tracks));
    engine->Step(kFrame);
    return *engine->Find("Music")->GetComponent<gloam::AudioSource>();
  }
  // Each track start while stepping for `seconds`: its name and real start time.
  // A track that is still playing when its length has run since its start was
  // started again.
  struct Start {
    std::string name;
    double at;
  };
  std::vector<Start> Listen(gloam::AudioSource& source, double seconds) {
    // The first track began during Load, up to a frame before this time is taken, so the first gap
    // can come out slightly short.
    std::vector<Start> starts{{source.clip->name, engine->unscaledTime()}};
    const double end = engine->unscaledTime() + seconds;
    while (engine->unscaledTime() < end) {
      engine->Step(kFrame);
      const Start& last = starts.back();
      // The clip's name does not change when a track repeats, so a repeat is recognised by time:
      // "dusk" still playing a full second after its recorded start must have begun again.
      const bool restarted =
          source.isPlaying() && engine->unscaledTime() - last.at >= static_cast<double>(source.clip->length);
      if (source.clip->name != last.name || restarted) starts.push_back({source.clip->name, engine->unscaledTime()});
    }
    return starts;
  }

  std::optional<float> musicVolume;
  std::unique_ptr<gloam::Engine> engine;
};

TEST_F(MusicTest, TwoTracksAlternateEachPlayedToItsEnd) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    gloam::AudioSource& source = Load(R"(["dusk", "gloom"])", seed);
    ASSERT_TRUE(source.isPlaying());
    // One pair of tracks takes 4 s, so 12 s hold three pairs. Starting with "gloom" the starts
    // fall near 0, 3, 4, 7, 8 and 11 s, which gives the six that are asked for.
    const std::vector<Start> starts = Listen(source, 12);
    ASSERT_GE(starts.size(), 6u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_NE(starts[i].name, starts[i - 1].name) << "start " << i;
      const double length = starts[i - 1].name == "dusk" ? 1 : 3;
      // Starts are only noticed at frame ends, so each of the two times may be off; two frames of
      // tolerance cover that.
      EXPECT_NEAR(starts[i].at - starts[i - 1].at, length, 2 * kFrame) << "start " << i;
    }
  }
}

TEST_F(MusicTest, TheFirstTrackIsDrawnFromTheList) {
  std::vector<std::string> firsts;
  // The name is copied into the list before the next round's Load destroys the engine that owns
  // the clip.
  for (std::uint32_t seed = 1; seed <= 16; ++seed) firsts.push_back(Load(R"(["dusk", "gloom"])", seed).clip->name);
  EXPECT_THAT(firsts, ::testing::Contains("dusk"));
  EXPECT_THAT(firsts, ::testing::Contains("gloom"));
}

TEST_F(MusicTest, ASingleTrackPlaysAgain) {
  // A list with the same track twice offers nothing different to switch to and has to behave like
  // a single track rather than wait for another one.
  for (const char* tracks : {R"(["dusk"])", R"(["dusk", "dusk"])"}) {
    SCOPED_TRACE(tracks);
    gloam::AudioSource& source = Load(tracks);
    const std::vector<Start> starts = Listen(source, 3.5);
    // Starts at 0, 1, 2 and 3 s. The extra half second keeps a frame of drift from changing the
    // count.
    ASSERT_EQ(starts.size(), 4u);
    for (const Start& s : starts) EXPECT_EQ(s.name, "dusk");
    EXPECT_TRUE(source.isPlaying());
  }
}

struct VolumeCase {
  const char* what;
  // Empty means that the key is never written, which is not the same as storing 0.
  std::optional<float> stored;
  float volume;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.what; }

struct MusicVolume : MusicTest, ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MusicVolume, TheStoredMusicVolumeOrSilence) {
  musicVolume = GetParam().stored;
  gloam::AudioSource& source = Load(R"(["dusk", "gloom"])");
  EXPECT_FLOAT_EQ(source.volume, GetParam().volume);
  EXPECT_TRUE(source.isPlaying()) << "silent music still plays";
}

// An absent key plays at volume 0 here, while the settings panel shows 0.1 on its slider for the
// same absent key.
INSTANTIATE_TEST_SUITE_P(Music, MusicVolume,
                         ::testing::Values(VolumeCase{"half", 0.5f, 0.5f}, VolumeCase{"absent", {}, 0.0f}));

TEST_F(MusicTest, AnEmptyListPlaysNothing) {
  gloam::AudioSource& source = Load("[]");
  for (int i = 0; i < 30; ++i) engine->Step(kFrame);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.clip, nullptr);
}

TEST_F(MusicTest, SceneDataNeedsASourceAndPlayableTracks) {
  // Nothing has been loaded in this test yet, so the member is still empty and no second engine
  // exists beside the new one.
  engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
  struct Bad {
    std::string json;
    const char* says;
  };
  // The first scene has no AudioSource next to the component; the second has one, but its track is
  // declared without a length.
  const std::vector<Bad> cases{
      {R"({"objects": [{"name": "Music", "components": [{"type": "GUIScripts::Music"}]}]})", "needs an AudioSource"},
      {R"({"assets": {"audio": [{"name": "hiss"}]}, "objects": [{"name": "Music", "components": [{"type": "AudioSource"},
         {"type": "GUIScripts::Music", "fields": {"audioclips": ["hiss"]}}]}]})",
       "'hiss' needs a length"}};
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.says);
    try {
      engine->LoadSceneFromText("music.json", bad.json);
      ADD_FAILURE() << "expected a load error";
    } catch (const gloam::SceneLoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr("music.json"));
      EXPECT_THAT(e.what(), HasSubstr("Music"));
      EXPECT_THAT(e.what(), HasSubstr(bad.says));
    }
  }
}

TEST_F(MusicTest, TheMenuPlaysItsMusicAtTheStoredVolume) {
  engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
  gloam::Prefs::SetFloat(keys::MusicVolume, 0.3f);
  engine->LoadScene("menu");
  engine->Step(kFrame);
  auto* source = engine->Find("Menu Music")->GetComponent<gloam::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume, 0.3f);
}

}  // namespace
