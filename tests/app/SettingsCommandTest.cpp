// `gloamrest settings`: the settings panel driven from the command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "app/CliFixture.h"

using ::testing::HasSubstr;

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;

// Checks the settings from two sides: through what the command prints, and through the stored keys
// read by an engine in the test's own process. The second shows how a value is kept, which the
// printed panel hides.
struct SettingsCommand : Cli {
  // Runs `fn` on an engine over the scratch profile (after the command has exited).
  template <class Fn>
  void InProfile(Fn fn) {
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    // The `Prefs` calls in `fn` name no profile, so this engine has to stay alive until `fn`
    // returns.
    gloam::Engine engine{std::move(options)};
    fn();
  }
};

TEST_F(SettingsCommand, ShowOnAFreshProfilePrintsThePanelsDefaults) {
  const Outcome shown = Gloamrest("settings show");
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  // The whole text is compared, so the order of the settings and the width of the columns are
  // fixed too.
  EXPECT_EQ(shown.output,
            "mainVolume   1\n"
            "musicVolume  0.1\n"
            "resolution   Current\n"
            "fps          60\n"
            "effects      on\n"
            "shadows      off\n");
  // Even `show` writes to the profile: starting the menu stores the screen's resolution.
  InProfile([] { EXPECT_EQ(gloam::Prefs::GetString(keys::Resolution), "1920x1080") << "the menu started"; });
}

TEST_F(SettingsCommand, SetThenShowRoundTripsEverySetting) {
  // Each setting is saved by a process of its own, so the later `show` can know the values only
  // from the profile, and no save may undo an earlier one.
  for (const char* args : {"mainVolume 0.5", "musicVolume 0.25", "resolution 1280x720", "fps 30", "effects off",
                           "shadows on"}) {
    const Outcome set = Gloamrest(std::string("settings set ") + args);
    EXPECT_EQ(set.exitCode, 0) << args << ": " << set.output;
    EXPECT_THAT(set.output, HasSubstr("Saved")) << args;
  }
  const Outcome shown = Gloamrest("settings show --json");
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  // Compared as parsed values, so neither spacing nor the order of the keys matters.
  EXPECT_EQ(nlohmann::json::parse(shown.output),
            nlohmann::json::parse(R"({"mainVolume": 0.5, "musicVolume": 0.25, "resolution": "1280x720",
                                      "fps": 30, "effects": false, "shadows": true})"));
  InProfile([] {
    // The key holds 0 when effects are off and so reads the opposite way to its name. The fallback
    // -1 is no valid value here, so a key that was never stored fails as well.
    EXPECT_EQ(gloam::Prefs::GetInt(keys::EffectsOff, -1), 0);
    EXPECT_EQ(gloam::Prefs::GetInt(keys::Shadows, -1), 1);
    EXPECT_EQ(gloam::Prefs::GetInt(keys::Fps, -1), 30);
    EXPECT_EQ(gloam::Prefs::GetString(keys::ResolutionSelected), "1280x720");
  });
}

// The steps build on each other: Default stores a real size, 1920x1080, and not the word, and
// Current must then leave exactly that choice in place.
TEST_F(SettingsCommand, ResolutionEntriesApplyTheirSize) {
  const Outcome chosen = Gloamrest("settings set resolution 1024x768");
  ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
  EXPECT_THAT(chosen.output, HasSubstr("the screen switched to 1024x768, full screen"));

  const Outcome byDefault = Gloamrest("settings set resolution Default");
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.output;
  EXPECT_THAT(byDefault.output, HasSubstr("Saved resolution 1920x1080"));
  InProfile([] { EXPECT_EQ(gloam::Prefs::GetString(keys::ResolutionSelected), "1920x1080"); });

  const Outcome current = Gloamrest("settings set resolution Current");
  ASSERT_EQ(current.exitCode, 0) << current.output;
  EXPECT_THAT(current.output, HasSubstr("leaves the screen as it is and keeps the stored choice 1920x1080"));
  InProfile([] { EXPECT_EQ(gloam::Prefs::GetString(keys::ResolutionSelected), "1920x1080"); });
}

// A setting with a value it does not take, and a part of the sentence expected in answer.
struct Refusal {
  const char* args;
  const char* says;
};
// The suite below gives no name generator, so its tests are only numbered; this text tells which
// arguments a failing one used.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.args; }

struct SettingsRefusal : SettingsCommand, ::testing::WithParamInterface<Refusal> {};

TEST_P(SettingsRefusal, NamesTheSettingAndWhatItTakesAndStoresNothing) {
  const Outcome refused = Gloamrest(std::string("settings set ") + GetParam().args);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.output, HasSubstr(GetParam().says));
  // Looks at all six keys and not just the one in the arguments, so neither the refused value nor
  // a default for another setting may have been stored.
  InProfile([] {
    for (std::string_view key : {keys::MainVolume, keys::MusicVolume, keys::ResolutionSelected, keys::Fps,
                                 keys::EffectsOff, keys::Shadows})
      EXPECT_FALSE(gloam::Prefs::HasKey(key)) << key;
  });
}

// The fps cases cover text, a fraction and a number past the limit of 1000. "shadows 1" is refused
// although 1 is what the profile holds for on: the command takes the words only.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsRefusal,
    ::testing::Values(
        Refusal{"effects maybe", "effects takes on or off; 'maybe' is neither"},
        Refusal{"shadows 1", "shadows takes on or off"},
        Refusal{"fps abc", "fps takes a whole number of frames per second from 0 to 1000 (0 means 60); 'abc'"},
        Refusal{"fps 12.5", "fps takes a whole number"},
        Refusal{"fps 100000", "fps takes a whole number"},
        Refusal{"mainVolume loud", "mainVolume takes a number from 0 to 1"},
        Refusal{"musicVolume 1.5", "musicVolume takes a number from 0 to 1"},
        Refusal{"resolution 640x480",
                "resolution takes one of Current, Default, 800x600, 1024x768, 1280x720, 1366x768, 1600x900, "
                "1920x1080; '640x480' is not one of them"},
        Refusal{"volume 1",
                "unknown setting 'volume'; the settings are mainVolume, musicVolume, resolution, fps, effects, "
                "shadows"}));

}  // namespace
