// Animation clips and audio sources play for their length: clips in game
// time, audio in real time.
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/media/ClipPlayer.h>

namespace {

struct PlaybackTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(PlaybackTest, ClipsAndAudioPlayForTheirLength) {
  engine.LoadSceneFromText("clips.json", R"({
    "assets": {"animations": [{"name": "Open", "length": 0.5}], "audio": [{"name": "Song", "length": 2}]},
    "objects": [{"name": "Panel", "components": [{"type": "ClipPlayer", "fields": {"clips": ["Open"]}},
                                                 {"type": "AudioSource", "fields": {"clip": "Song"}}]}]})");
  auto* clips = engine.Find("Panel")->GetComponent<gloam::ClipPlayer>();
  auto* audio = engine.Find("Panel")->GetComponent<gloam::AudioSource>();
  // The panel lists only Open, so an unknown clip is refused with false.
  EXPECT_FALSE(clips->Play("Close"));
  EXPECT_TRUE(clips->Play("Open"));
  audio->Play();
  engine.Step(0.25f);
  EXPECT_TRUE(clips->IsPlaying("Open"));
  engine.SetTimeScale(0);
  engine.Step(1.0f);
  EXPECT_TRUE(clips->isPlaying()) << "clips run in game time";
  EXPECT_TRUE(audio->isPlaying());
  engine.SetTimeScale(1);
  engine.Step(1.0f);
  EXPECT_FALSE(clips->isPlaying());
  EXPECT_FALSE(audio->isPlaying()) << "music runs in real time";
  // Volumes above 1 are clamped to 1.
  gloam::AudioListener::setVolume(1.5f);
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 1.0f);
}

}  // namespace
