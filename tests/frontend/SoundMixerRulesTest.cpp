/*
 * Runs the mixer's rules against an output that only keeps a record, so the checks are on start,
 * stop and gain calls and not on sound. A test applies notices, plays cues or follows an engine,
 * then takes the record, which empties it; each check therefore sees only what came since the last
 * taking. Channels for sources are numbered from 0 and the cue channels follow them from kChannels
 * on. A sound gets its number when it is first made, and the recorder's names turn that number
 * back into a clip or cue.
 */
#include "SoundMixerRules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/SoundNotices.h>

namespace gloamrest::frontend {
namespace {

using Kind = gloam::SoundNotice::Kind;

// A low rate keeps the made sounds small; the rules do not depend on it.
constexpr int kRate = 8000;

// An output that plays nothing and writes down what it was told.
struct Recorder final : SoundMixerRules::Output {
  // Only a Start fills in every field. A Stop or a Gain carries -1 for the sound, and a Stop's
  // gain of 0 is a filler, not a volume.
  struct Call {
    enum class What { Start, Stop, Gain } what;
    int channel;
    int sound;
    bool repeat;
    float gain;
  };

  bool Ready(int sound, std::string_view name, Wave wave) override {
    // Counted before the refusal below, so a second try at a refused sound shows up here while a
    // sound already made adds nothing.
    ++readyCalls;
    // A refused sound is not added to names and so uses up no number; the next accepted one still
    // gets the next number in order.
    if (refused.count(std::string(name))) return false;
    EXPECT_EQ(sound, static_cast<int>(names.size())) << "sounds are numbered in the order they are made";
    // There are two samples for each step of the rate: 0.4 seconds at 8000 is 3200 steps, hence
    // 6400 samples.
    EXPECT_EQ(wave.samples.size(), 2 * static_cast<std::size_t>(std::lround(wave.seconds * kRate))) << name;
    names.emplace_back(name);
    return true;
  }
  bool Start(int channel, int sound, bool repeat, float gain) override {
    // The try is recorded even when it is about to fail, so a Start in the record does not prove
    // that the channel is playing.
    calls.push_back({Call::What::Start, channel, sound, repeat, gain});
    return !failStarts;
  }
  void Stop(int channel) override { calls.push_back({Call::What::Stop, channel, -1, false, 0}); }
  void SetGain(int channel, float gain) override { calls.push_back({Call::What::Gain, channel, -1, false, gain}); }

  // Hands over the record and leaves an empty one behind, which is what lets a test look at one
  // action at a time.
  std::vector<Call> Take() { return std::exchange(calls, {}); }
  // This goes through Take, so the stops and gains recorded up to now are thrown away as well. A
  // test that needs those must call Take and pick out the starts itself.
  std::vector<Call> Starts() {
    std::vector<Call> starts;
    for (const Call& c : Take())
      if (c.what == Call::What::Start) starts.push_back(c);
    return starts;
  }

  std::vector<std::string> names;  // by sound
  std::set<std::string> refused;
  bool failStarts = false;
  int readyCalls = 0;
  std::vector<Call> calls;
};

// Sources are numbered from 1 in these tests, because a channel whose source is 0 is a free one.
gloam::SoundNotice Started(std::uint32_t source, std::string_view clip, float clipLength, bool loop = false,
                           float volume = 1, bool muted = false) {
  gloam::SoundNotice n;
  n.kind = Kind::Started;
  n.source = source;
  n.clip = clip;
  n.clipLength = clipLength;
  n.loop = loop;
  n.volume = volume;
  n.muted = muted;
  return n;
}
gloam::SoundNotice Stopped(std::uint32_t source) {
  gloam::SoundNotice n;
  n.kind = Kind::Stopped;
  n.source = source;
  return n;
}
gloam::SoundNotice Volume(std::uint32_t source, float volume, bool muted = false) {
  gloam::SoundNotice n;
  n.kind = Kind::VolumeChanged;
  n.source = source;
  n.volume = volume;
  n.muted = muted;
  return n;
}
gloam::SoundNotice Master(float volume) {
  gloam::SoundNotice n;
  n.kind = Kind::MasterVolumeChanged;
  n.masterVolume = volume;
  return n;
}

class SoundMixerRulesTest : public ::testing::Test {
protected:
  // This must stand before rules: members are built in the order they are declared, and rules is
  // built from it.
  Recorder out;
  SoundMixerRules rules{out, kRate};
};

TEST_F(SoundMixerRulesTest, AStartedSourcePlaysAtItsVolumeTimesTheMasterAndRepeatsWhenItLoopsOrOutlastsItsSound) {
  struct Case {
    const char* what;
    gloam::SoundNotice notice;
    bool repeat;
    float gain;  // with a master of 0.5
  };
  // A chime lasts 0.4 s: a clip of 0.4 s plays once, one of 2 s repeats.
  const Case cases[] = {
      {"a one-shot", Started(1, "thud", 0.4f, false, 0.5f), false, 0.25f},
      {"a loop", Started(1, "thud", 0.4f, true, 1), true, 0.5f},
      {"a clip longer than its sound", Started(1, "thud", 2.0f), true, 0.5f},
      {"a two-minute track", Started(1, "menuMusic1", 118), true, 0.5f},
      {"muted", Started(1, "thud", 0.4f, false, 1, true), false, 0},
      {"a volume above 1", Started(1, "thud", 0.4f, false, 1.5f), false, 0.5f},
      {"a volume below 0", Started(1, "thud", 0.4f, false, -1), false, 0},
  };
  // The volume is held to 0..1 before the master is applied: 1.5 becomes 1 and gives 0.5, where a
  // plain product would give 0.75.
  rules.Apply(Master(0.5f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out.Take();
    rules.Apply(c.notice);
    const std::vector<Recorder::Call> starts = out.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].channel, 0) << "the restart ends the former sound first, freeing its channel";
    EXPECT_EQ(starts[0].repeat, c.repeat);
    // A muted source is started all the same, with a gain of 0, so each row has exactly one start
    // to look at.
    EXPECT_FLOAT_EQ(starts[0].gain, c.gain);
    EXPECT_EQ(out.names[static_cast<std::size_t>(starts[0].sound)], std::string(c.notice.clip));
  }
  // The seven rows use two clip names. The thud of 0.4 seconds and the one of 2 seconds share a
  // sound, because sounds are kept by name and not by the clip's length.
  EXPECT_EQ(out.readyCalls, 2) << "each clip's sound is made once";
}

TEST_F(SoundMixerRulesTest, ARestartEndsTheFormerSoundAndAStopFreesTheChannel) {
  // Source 7 gets channel 0 and source 8 gets channel 1; the channel numbers checked below rest on
  // this order.
  rules.Apply(Started(7, "menuMusic1", 118));
  rules.Apply(Started(8, "thud", 0.4f));
  out.Take();
  rules.Apply(Started(7, "menuMusic2", 96));
  std::vector<Recorder::Call> calls = out.Take();
  ASSERT_EQ(calls.size(), 2u);
  // The stop has to come before the start. Channel 0 is free again by then and is taken anew, and
  // the two tracks are never heard together.
  EXPECT_EQ(calls[0].what, Recorder::Call::What::Stop);
  EXPECT_EQ(calls[0].channel, 0);
  EXPECT_EQ(calls.back().what, Recorder::Call::What::Start);
  EXPECT_EQ(calls.back().channel, 0);
  EXPECT_EQ(out.names[static_cast<std::size_t>(calls.back().sound)], "menuMusic2");
  EXPECT_EQ(rules.channel(0).source, 7u);

  rules.Apply(Stopped(8));
  calls = out.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, Recorder::Call::What::Stop);
  EXPECT_EQ(calls[0].channel, 1);
  EXPECT_EQ(rules.channel(1).source, 0u) << "free again";
  rules.Apply(Stopped(99));
  EXPECT_TRUE(out.Take().empty()) << "a source that plays nothing stops nothing";
}

TEST_F(SoundMixerRulesTest, VolumeAndMasterChangesFollowThePlayingSourcesAndTheCueChannels) {
  rules.Apply(Started(1, "menuMusic1", 118, false, 0.8f));
  rules.Apply(Started(2, "zombieGroan", 2, true, 1));
  out.Take();

  // The master has not been set yet and counts as 1, so the gain here is the source's volume
  // alone.
  rules.Apply(Volume(1, 0.25f));
  std::vector<Recorder::Call> calls = out.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, Recorder::Call::What::Gain);
  EXPECT_EQ(calls[0].channel, 0);
  EXPECT_FLOAT_EQ(calls[0].gain, 0.25f);

  rules.Apply(Master(0.5f));
  calls = out.Take();
  // Source channels that play nothing get no gain call, while the cue channels get one whether
  // they play or not.
  ASSERT_EQ(calls.size(), 2u + SoundMixerRules::kCueChannels) << "two playing channels and every cue channel";
  // 0.25 times 0.5: the volume from the last change is remembered, not the 0.8 the source started
  // with.
  EXPECT_FLOAT_EQ(calls[0].gain, 0.125f);
  EXPECT_FLOAT_EQ(calls[1].gain, 0.5f);
  for (int c = 0; c < SoundMixerRules::kCueChannels; ++c) {
    EXPECT_EQ(calls[2 + c].channel, SoundMixerRules::kChannels + c);
    EXPECT_FLOAT_EQ(calls[2 + c].gain, 0.5f);
  }

  // The notice carries a full volume together with the mute, and the mute wins.
  rules.Apply(Volume(2, 1, true));
  calls = out.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].gain, 0) << "muted";

  rules.Apply(Master(3));
  EXPECT_FLOAT_EQ(rules.master(), 1) << "the master is held to 0..1";
  rules.Apply(Master(-1));
  EXPECT_FLOAT_EQ(rules.master(), 0);
}

TEST_F(SoundMixerRulesTest, AFewVoicesPerSoundAndARepeatingSoundWaitsForAChannelWhileAOneShotIsNotHeard) {
  // Two more than one sound may have at once, so exactly two sources are left over in each round.
  constexpr int kMore = SoundMixerRules::kVoicesPerSound + 2;
  for (std::uint32_t s = 1; s <= kMore; ++s) rules.Apply(Started(s, "zombieGroan", 2, true));
  EXPECT_EQ(out.Starts().size(), static_cast<std::size_t>(SoundMixerRules::kVoicesPerSound));
  EXPECT_EQ(rules.waiting().size(), 2u);
  // Numbers from 100 on keep these sources apart from the groaning ones; a number used again would
  // count as a restart and end the former sound.
  for (std::uint32_t s = 100; s < 100 + kMore; ++s) rules.Apply(Started(s, "thud", 0.4f));
  EXPECT_EQ(out.Starts().size(), static_cast<std::size_t>(SoundMixerRules::kVoicesPerSound));
  EXPECT_EQ(rules.waiting().size(), 2u) << "a one-shot does not wait";

  // A waiting voice takes its volume along, and plays once a voice of its sound ends.
  rules.Apply(Volume(SoundMixerRules::kVoicesPerSound + 1, 0.3f));
  // No voice of this sound has ended yet, so the call must leave both waiting even though a place
  // for another sound may be free.
  rules.PlayWaiting();
  EXPECT_TRUE(out.Starts().empty());
  // The sources took the channels in order, source 1 on channel 0 and source 2 on channel 1, so
  // this frees channel 1.
  rules.Apply(Stopped(2));
  rules.PlayWaiting();
  const std::vector<Recorder::Call> starts = out.Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].channel, 1) << "the channel source 2 left";
  EXPECT_FLOAT_EQ(starts[0].gain, 0.3f);
  // The source that has waited longest comes first: the one just past the limit plays, and the one
  // after it goes on waiting.
  EXPECT_EQ(rules.channel(1).source, static_cast<std::uint32_t>(SoundMixerRules::kVoicesPerSound + 1));
  // A waiting voice whose source stops is forgotten.
  rules.Apply(Stopped(kMore));
  EXPECT_TRUE(rules.waiting().empty());
}

TEST_F(SoundMixerRulesTest, WithEveryChannelTakenARepeatingSoundWaitsUntilOneIsFree) {
  // Each name is its own sound, so no sound has more than one voice.
  std::vector<std::string> clips;
  // The loop makes one clip more than there are channels. The last one belongs to the sources that
  // come too late, and being a new sound it is held back by the lack of a channel and not by the
  // limit on voices.
  for (int c = 0; c <= SoundMixerRules::kChannels; ++c) clips.push_back("clip" + std::to_string(c));
  for (int c = 0; c < SoundMixerRules::kChannels; ++c) rules.Apply(Started(c + 1, clips[c], 0.4f, true));
  EXPECT_EQ(out.Starts().size(), static_cast<std::size_t>(SoundMixerRules::kChannels));
  rules.Apply(Started(500, clips.back(), 0.4f));
  EXPECT_TRUE(rules.waiting().empty()) << "a one-shot without a channel is not heard";
  rules.Apply(Started(501, clips.back(), 0.4f, true));
  ASSERT_EQ(rules.waiting().size(), 1u);
  EXPECT_TRUE(out.Starts().empty());
  // Sources count from 1 and channels from 0, so source 5 is the one on channel 4.
  rules.Apply(Stopped(5));
  rules.PlayWaiting();
  const std::vector<Recorder::Call> starts = out.Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].channel, 4);
  EXPECT_TRUE(starts[0].repeat);
}

TEST_F(SoundMixerRulesTest, CuesPlayAtTheMasterVolumeOnTheirOwnChannelsInTurnAndNotAtAMasterOfZero) {
  rules.PlayCue(SoundCue::Kill);
  EXPECT_TRUE(out.Take().empty()) << "no cue before their sounds are made";
  // The first call makes the sound and the second must only return its number. MakeCues then makes
  // the remaining cues and leaves this one as it is.
  const int kill = rules.MakeCue(SoundCue::Kill);
  EXPECT_EQ(rules.MakeCue(SoundCue::Kill), kill);
  rules.MakeCues();
  ASSERT_EQ(out.names.size(), static_cast<std::size_t>(kSoundCueCount));
  EXPECT_EQ(out.readyCalls, kSoundCueCount) << "each cue's sound is made once";
  EXPECT_EQ(rules.CueSound(SoundCue::Kill), kill);
  for (int c = 0; c < kSoundCueCount; ++c) {
    const auto cue = static_cast<SoundCue>(c);
    EXPECT_EQ(out.names[static_cast<std::size_t>(rules.CueSound(cue))], SoundMixerRules::CueName(cue));
  }
  rules.Apply(Master(0.6f));
  out.Take();
  // One turn more than there are cue channels, so the last cue comes back to the first of them: i
  // equal to kCueChannels gives a remainder of 0.
  for (int i = 0; i <= SoundMixerRules::kCueChannels; ++i) {
    SCOPED_TRACE(i);
    const SoundCue cue = i % 2 ? SoundCue::Knock : SoundCue::Kill;
    rules.PlayCue(cue);
    const std::vector<Recorder::Call> calls = out.Take();
    // Even a cue channel that has not played yet is stopped first, so every cue makes the same two
    // calls.
    ASSERT_EQ(calls.size(), 2u);
    const int channel = SoundMixerRules::kChannels + i % SoundMixerRules::kCueChannels;
    EXPECT_EQ(calls[0].what, Recorder::Call::What::Stop) << "a cue channel taken again ends what it played";
    EXPECT_EQ(calls[0].channel, channel);
    EXPECT_EQ(calls[1].what, Recorder::Call::What::Start);
    EXPECT_EQ(calls[1].channel, channel);
    EXPECT_EQ(calls[1].sound, rules.CueSound(cue));
    EXPECT_FALSE(calls[1].repeat);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.6f);
  }
  rules.Apply(Master(0));
  // Clears away the gain calls that the master change itself made, so an empty record below speaks
  // of the cue alone.
  out.Take();
  rules.PlayCue(SoundCue::Coin);
  EXPECT_TRUE(out.Take().empty());
}

TEST_F(SoundMixerRulesTest, ASoundTheOutputRefusesIsNotPlayedAndIsTriedAgainWhenNextHeard) {
  out.refused = {"menuMusic1"};
  rules.Apply(Started(1, "menuMusic1", 118));
  EXPECT_TRUE(out.Starts().empty());
  // At 118 seconds this clip would repeat, and a repeating sound waits when it lacks a channel; a
  // refused sound must not wait in the same way.
  EXPECT_TRUE(rules.waiting().empty());
  EXPECT_EQ(rules.channel(0).source, 0u);
  out.refused.clear();
  rules.Apply(Started(1, "menuMusic1", 118));
  ASSERT_EQ(out.Starts().size(), 1u);
  // One call was refused and one accepted. Had the refusal been remembered as a made sound, the
  // second would be missing.
  EXPECT_EQ(out.readyCalls, 2);

  // A start the output cannot make leaves the channel free; a repeating sound waits.
  out.failStarts = true;
  // The music from above still holds channel 0, so channel 1 is the one this start tries for and
  // must give back.
  rules.Apply(Started(2, "zombieGroan", 2, true));
  EXPECT_EQ(rules.channel(1).source, 0u);
  EXPECT_EQ(rules.waiting().size(), 1u);
  out.failStarts = false;
  rules.PlayWaiting();
  EXPECT_EQ(rules.channel(1).source, 2u);
}

// Both rounds share one recorder and one set of rules while the engine is replaced, so anything
// kept from the first engine would show in the second.
TEST(SoundMixerRulesFollow, TheMenuMusicPlaysAtTheStoredVolumesAndANewEngineStartsAfresh) {
  Recorder out;
  SoundMixerRules rules{out, kRate};
  rules.MakeCues();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // One engine after another, as a page that starts anew; the second may
    // stand where the first did, so it is told apart by not listening yet.
    auto engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});
    gloam::Prefs::SetFloat(keys::MusicVolume, 0.5f);
    gloam::Prefs::SetFloat(keys::MainVolume, 0.8f);
    engine->LoadScene("menu");
    // The menu is loaded and stepped before the rules first follow the engine, so its track has to
    // be picked up as it already stands.
    engine->Step(1.0f / 60);
    out.Take();
    rules.Follow(*engine);
    const std::vector<Recorder::Call> calls = out.Take();
    const auto stops = std::count_if(calls.begin(), calls.end(),
                                     [](const Recorder::Call& c) { return c.what == Recorder::Call::What::Stop; });
    // The cue channels are among those stopped, and so are channels that were not in use.
    EXPECT_EQ(stops, SoundMixerRules::kAllChannels) << "everything is silenced first";
    std::vector<Recorder::Call> starts;
    for (const Recorder::Call& c : calls)
      if (c.what == Recorder::Call::What::Start) starts.push_back(c);
    ASSERT_EQ(starts.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this accepts any
    // track whose name begins with menuMusic.
    EXPECT_EQ(out.names[static_cast<std::size_t>(starts[0].sound)].rfind("menuMusic", 0), 0u);
    EXPECT_TRUE(starts[0].repeat) << "a track longer than its sound";
    EXPECT_FLOAT_EQ(rules.master(), 0.8f);
    // The stored music volume of 0.5 times the master of 0.8 gives 0.4.
    EXPECT_NEAR(rules.GainOf(rules.channel(starts[0].channel)), 0.4f, 1e-6f);
    // The next frames change nothing.
    engine->Step(1.0f / 60);
    rules.Follow(*engine);
    EXPECT_TRUE(out.Starts().empty());
  }
}

}  // namespace
}  // namespace gloamrest::frontend
