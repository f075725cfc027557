/*
 * Covers the settings from stored value to widget and back. Loading the menu applies the stored
 * volume and frame cap and records the display's resolution; opening the panel fills the widgets
 * from Prefs; Save writes them back. The master volume and the resolution act as soon as their
 * widget changes, whereas the frame cap waits for the next start. Because values are read at load
 * and at opening, tests write Prefs first, then load the menu, then open the panel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/match/LevelManager.h>
#include "menus/SettingsPanelFixture.h"

namespace {

using gloam::Prefs;
using menutest::MenuTest;

// Keeps an absent key apart from a stored empty string. The fallback text equals no expected
// value, so a comparison would fail if it were ever returned.
std::optional<std::string> StoredText(std::string_view key) {
  if (!Prefs::HasKey(key)) return std::nullopt;
  return Prefs::GetString(key, "(not text)");
}

TEST_F(MenuTest, FirstRunRecordsTheDisplayAndThePanelShowsTheDefaults) {
  gloam::EngineOptions phone;
  phone.screenWidth = 2340;
  phone.screenHeight = 1080;
  Restart(std::move(phone));
  // Differs from the 1.0 that the panel shows by default, so the two volume checks below can tell
  // start-up from the opening of the panel.
  engine->SetMasterVolume(0.25f);
  LoadMenu();
  EXPECT_EQ(StoredText(keys::Resolution), "2340x1080") << "the display's own resolution, once per install";
  EXPECT_EQ(gloam::Application::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 0.25f) << "start-up applies no volume that was never stored";

  GUIScripts::SettingsPanel& panel = OpenSettings();
  EXPECT_FLOAT_EQ(panel.slider_mainV->value(), 1.0f);
  EXPECT_FLOAT_EQ(panel.slider_musicV->value(), 0.1f);
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 1.0f) << "the panel applies the master volume it shows";
  EXPECT_EQ(Caption(), "Current");
  EXPECT_EQ(panel.inputFps->text, "60");
  EXPECT_TRUE(panel.checkEffects->isOn());
  EXPECT_FALSE(panel.checkShadows->isOn());
  EXPECT_FALSE(Prefs::HasKey(keys::ResolutionSelected));
  EXPECT_FALSE(Prefs::HasKey(keys::Fps)) << "opening the panel stores nothing";
}

TEST_F(MenuTest, ThePanelShowsWhatIsStored) {
  // Each value differs from the default checked in the first-run test, so a widget that ignored
  // its key would be noticed.
  Prefs::SetFloat(keys::MainVolume, 0.3f);
  Prefs::SetFloat(keys::MusicVolume, 0.7f);
  Prefs::SetString(keys::Resolution, "1920x1080");
  Prefs::SetString(keys::ResolutionSelected, "1600x900");
  Prefs::SetInt(keys::Fps, 45);
  Prefs::SetInt(keys::EffectsOff, 0);
  Prefs::SetInt(keys::Shadows, 1);
  LoadMenu();
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 0.3f);
  EXPECT_EQ(gloam::Application::targetFrameRate(), 45);
  EXPECT_EQ(StoredText(keys::Resolution), "1920x1080") << "recorded once, never again";

  GUIScripts::SettingsPanel& panel = OpenSettings();
  EXPECT_FLOAT_EQ(panel.slider_mainV->value(), 0.3f);
  EXPECT_FLOAT_EQ(panel.slider_musicV->value(), 0.7f);
  EXPECT_EQ(Caption(), "1600x900");
  // The dropdown's index stays at 0 although the caption names another size. Code that needs the
  // choice has to go by the caption, as ChosenResolution does here.
  EXPECT_EQ(panel.dropResolutions->value(), 0) << "only the caption shows the stored choice";
  EXPECT_EQ(panel.ChosenResolution(), "1600x900");
  EXPECT_EQ(panel.inputFps->text, "45");
  EXPECT_FALSE(panel.checkEffects->isOn());
  EXPECT_TRUE(panel.checkShadows->isOn());
}

// The optionals are what is stored, empty for an absent key, and the two bools are what the boxes
// should show. Despite its name, the effects key holds 1 when effects are on.
struct BoxCase {
  const char* what;
  std::optional<int> effectsOff;
  std::optional<int> shadows;
  bool effectsShown;
  bool shadowsShown;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

struct CheckBoxes : MenuTest, ::testing::WithParamInterface<BoxCase> {};

TEST_P(CheckBoxes, OnlyAStoredOneCountsAsOnExceptAbsentEffects) {
  if (GetParam().effectsOff) Prefs::SetInt(keys::EffectsOff, *GetParam().effectsOff);
  if (GetParam().shadows) Prefs::SetInt(keys::Shadows, *GetParam().shadows);
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  EXPECT_EQ(panel.checkEffects->isOn(), GetParam().effectsShown);
  EXPECT_EQ(panel.checkShadows->isOn(), GetParam().shadowsShown);
}

// The row with 2 shows that the test is for exactly 1, not for any nonzero value. With both keys
// absent the boxes differ: effects on, shadows off.
INSTANTIATE_TEST_SUITE_P(SettingsPanel, CheckBoxes,
                         ::testing::Values(BoxCase{"both absent", {}, {}, true, false},
                                           BoxCase{"both 1", 1, 1, true, true},
                                           BoxCase{"both 0", 0, 0, false, false},
                                           BoxCase{"both 2", 2, 2, false, false}));

struct FpsCase {
  const char* what;
  std::optional<int> stored;
  int cap;
};
void PrintTo(const FpsCase& c, std::ostream* os) { *os << c.what; }

struct StartUpFps : MenuTest, ::testing::WithParamInterface<FpsCase> {};

TEST_P(StartUpFps, TheStoredCapAppliesAndZeroOrNoneMeansSixty) {
  if (GetParam().stored) Prefs::SetInt(keys::Fps, *GetParam().stored);
  // Moves the cap away from 60 first, so the expected value has to come from loading the menu.
  engine->SetTargetFrameRate(-1);
  LoadMenu();
  EXPECT_EQ(gloam::Application::targetFrameRate(), GetParam().cap);
}

INSTANTIATE_TEST_SUITE_P(StartGame, StartUpFps,
                         ::testing::Values(FpsCase{"absent", {}, 60}, FpsCase{"0", 0, 60}, FpsCase{"30", 30, 30},
                                           FpsCase{"120", 120, 120}));

TEST_F(MenuTest, TheMasterSliderAppliesTheVolumeAtOnce) {
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  panel.slider_mainV->SetValue(0.4f);
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 0.4f);
  // Moving the slider changes only what is heard; without a Save the key stays absent.
  EXPECT_FALSE(Prefs::HasKey(keys::MainVolume)) << "stored only by Save";
}

// An empty optional means that the key must be absent at that point. Width and height stay at
// 1024x768 in the rows where the entry must not switch the screen.
struct ChoiceCase {
  const char* what;
  const char* entry;
  int width, height;                          // the screen afterwards
  std::optional<std::string> selectedAtOnce;  // "ResolutionSelected" before any save
  std::optional<std::string> selectedAfterSave;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

struct ResolutionChoice : MenuTest, ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ResolutionChoice, SwitchesTheScreenAtOnceAndStoresTheChoiceWhenDue) {
  const ChoiceCase& c = GetParam();
  // Stands in place of the engine's own display size, so the "Default" row has a known target of
  // 1920x1080.
  Prefs::SetString(keys::Resolution, "1920x1080");
  LoadMenu();
  engine->SetResolution(1024, 768, false);
  GUIScripts::SettingsPanel& panel = OpenSettings();
  gloam::ui::Dropdown& drop = *panel.dropResolutions;
  // Malformed entries such as "x720" are added to the list, because a dropdown can only be set to
  // an index it has.
  if (drop.IndexOf(c.entry) < 0) drop.options.push_back(c.entry);  // a caption the built-in list lacks
  // Start from another entry, so that the choice below is a change.
  drop.SetValue(drop.IndexOf(c.entry) == 0 ? 2 : 0);
  // The preliminary selection may itself have stored a choice or switched the screen. Both are put
  // back, so that what follows comes from the selection under test alone.
  Prefs::DeleteKey(keys::ResolutionSelected);
  engine->SetResolution(1024, 768, false);

  drop.SetValue(drop.IndexOf(c.entry));
  EXPECT_EQ(Caption(), c.entry);
  EXPECT_EQ(engine->screenWidth(), c.width);
  EXPECT_EQ(engine->screenHeight(), c.height);
  // A width of 1024 doubles as the sign that no switch took place, so a new row must not switch to
  // a size that is 1024 wide.
  EXPECT_EQ(engine->fullScreen(), c.width != 1024) << "a switch is always to full screen";
  EXPECT_EQ(StoredText(keys::ResolutionSelected), c.selectedAtOnce);

  // "Current" stays unstored even after Save, while a listed size is stored only now.
  ASSERT_TRUE(engine->Press(menutest::kSaveButton));
  EXPECT_EQ(StoredText(keys::ResolutionSelected), c.selectedAfterSave);
}

// The malformed rows leave the screen alone, yet Save stores their text as it stands. In
// "1280x720x2" the part after the first x is "720x2", which is not a number, so the whole entry is
// refused as a size.
INSTANTIATE_TEST_SUITE_P(
    SettingsPanel, ResolutionChoice,
    ::testing::Values(
        ChoiceCase{"Current changes nothing and stores nothing", "Current", 1024, 768, {}, {}},
        ChoiceCase{"Default switches to the recorded display and stores it at once", "Default", 1920, 1080,
                   "1920x1080", "1920x1080"},
        ChoiceCase{"a listed size switches at once and is stored by Save", "1280x720", 1280, 720, {}, "1280x720"},
        ChoiceCase{"no number before the x", "x720", 1024, 768, {}, "x720"},
        ChoiceCase{"no number after the x", "1280x", 1024, 768, {}, "1280x"},
        ChoiceCase{"no x at all", "1280*720", 1024, 768, {}, "1280*720"},
        ChoiceCase{"words on each side", "widexhigh", 1024, 768, {}, "widexhigh"},
        ChoiceCase{"a second x spoils the height", "1280x720x2", 1024, 768, {}, "1280x720x2"}));

TEST_F(MenuTest, DefaultWithAnUnreadableRecordStoresItButLeavesTheScreen) {
  // The key already exists, so start-up does not replace it with the real display size.
  Prefs::SetString(keys::Resolution, "big");
  LoadMenu();
  engine->SetResolution(1024, 768, false);
  GUIScripts::SettingsPanel& panel = OpenSettings();
  // Storing and switching are separate steps: the record is copied to the selected key even though
  // it cannot be read as a size.
  panel.dropResolutions->SetValue(panel.dropResolutions->IndexOf("Default"));
  EXPECT_EQ(StoredText(keys::ResolutionSelected), "big");
  EXPECT_EQ(engine->screenWidth(), 1024);
  EXPECT_FALSE(engine->fullScreen());
}

TEST_F(MenuTest, SaveStoresEveryWidget) {
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  // The values set here differ from the defaults the panel opens with, so each stored result shows
  // that Save read the widget.
  panel.slider_mainV->SetValue(0.6f);
  panel.slider_musicV->SetValue(0.2f);
  panel.dropResolutions->SetValue(panel.dropResolutions->IndexOf("1280x720"));
  panel.inputFps->SetText("30");
  panel.checkEffects->SetIsOn(false);
  panel.checkShadows->SetIsOn(true);
  ASSERT_TRUE(engine->Press(menutest::kSaveButton));

  // The fallback of -1 is none of the expected values, so a key that was not written fails the
  // check.
  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::MainVolume, -1), 0.6f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::MusicVolume, -1), 0.2f);
  EXPECT_EQ(StoredText(keys::ResolutionSelected), "1280x720");
  EXPECT_EQ(Prefs::GetInt(keys::Fps, -1), 30);
  EXPECT_EQ(Prefs::GetInt(keys::EffectsOff, -1), 0);
  EXPECT_EQ(Prefs::GetInt(keys::Shadows, -1), 1);
  EXPECT_EQ(gloam::Application::targetFrameRate(), 60) << "the cap waits for the next start";
}

struct FpsTextCase {
  const char* text;
  std::optional<int> stored;  // empty: the save stops before "fps"
};
void PrintTo(const FpsTextCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

struct FpsText : MenuTest, ::testing::WithParamInterface<FpsTextCase> {};

// Save works in a fixed order: volumes, resolution, frame cap, check boxes. Text that is no number
// ends it at the frame cap, so what came before stays stored and the check boxes are not written
// at all.
TEST_P(FpsText, ANumberIsStoredAndAnythingElseStopsTheSaveAfterTheResolution) {
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  panel.slider_mainV->SetValue(0.5f);
  panel.dropResolutions->SetValue(panel.dropResolutions->IndexOf("800x600"));
  panel.inputFps->SetText(GetParam().text);
  panel.checkEffects->SetIsOn(false);
  panel.checkShadows->SetIsOn(true);
  // Calls Save directly instead of pressing the button.
  panel.Save();

  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::MainVolume, -1), 0.5f);
  EXPECT_TRUE(Prefs::HasKey(keys::MusicVolume));
  EXPECT_EQ(StoredText(keys::ResolutionSelected), "800x600");
  if (GetParam().stored) {
    EXPECT_EQ(Prefs::GetInt(keys::Fps, -1), *GetParam().stored);
    EXPECT_EQ(Prefs::GetInt(keys::EffectsOff, -1), 0);
    EXPECT_EQ(Prefs::GetInt(keys::Shadows, -1), 1);
  } else {
    // These keys were never set in this test, so their absence proves that Save stopped rather
    // than wrote a default.
    EXPECT_FALSE(Prefs::HasKey(keys::Fps));
    EXPECT_FALSE(Prefs::HasKey(keys::EffectsOff));
    EXPECT_FALSE(Prefs::HasKey(keys::Shadows));
  }
}

// Spaces around a number are accepted, as are 0 and negative values, but not a fraction or
// trailing letters. 4294967296 is 2 to the power of 32 and too large for a 32-bit int; it must be
// refused, not wrapped around to 0.
INSTANTIATE_TEST_SUITE_P(SettingsPanel, FpsText,
                         ::testing::Values(FpsTextCase{"30", 30}, FpsTextCase{" 24 ", 24}, FpsTextCase{"0", 0},
                                           FpsTextCase{"-5", -5}, FpsTextCase{"abc", {}}, FpsTextCase{"", {}},
                                           FpsTextCase{"12.5", {}}, FpsTextCase{"30fps", {}},
                                           FpsTextCase{"4294967296", {}}));

TEST_F(MenuTest, SaveLeavesTheStoredChoiceAloneWhileTheCaptionIsSpecial) {
  Prefs::SetString(keys::ResolutionSelected, "1366x768");
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  for (const char* caption : {"Default", "", "Current"}) {
    SCOPED_TRACE(caption);
    // Writes the caption without going through SetValue, so no selection is made and Save sees
    // nothing but the text.
    panel.dropResolutions->captionText->text = caption;
    // Restored for each caption, so a round cannot pass or fail because of the one before it.
    Prefs::SetString(keys::ResolutionSelected, "1366x768");
    panel.Save();
    EXPECT_EQ(StoredText(keys::ResolutionSelected), "1366x768");
  }
  panel.dropResolutions->captionText->text = "1366x768";
  // With the key gone, the value checked below can only have been written by this Save.
  Prefs::DeleteKey(keys::ResolutionSelected);
  panel.Save();
  EXPECT_EQ(StoredText(keys::ResolutionSelected), "1366x768") << "the loaded choice is saved back";
}

TEST_F(MenuTest, ASaveWithEffectsOffReachesTheNextMatch) {
  // These statics are not part of an engine and keep their values across tests. They start out
  // opposite to what is expected, so the match has to set them itself.
  other::LevelManager::effects = true;
  other::LevelManager::shadows = false;
  LoadMenu();
  GUIScripts::SettingsPanel& panel = OpenSettings();
  panel.checkEffects->SetIsOn(false);
  panel.checkShadows->SetIsOn(true);
  // Stored as a plain 0; turning it into 60 is left to the code that reads it.
  panel.inputFps->SetText("0");
  ASSERT_TRUE(engine->Press(menutest::kSaveButton));
  // Removes the cap that the menu applied, so the 60 checked at the end must come from the start
  // of the match.
  engine->SetTargetFrameRate(-1);

  engine->LoadScene("game");
  engine->Step(menutest::kFrame);
  EXPECT_FALSE(other::LevelManager::effects);
  EXPECT_TRUE(other::LevelManager::shadows);
  EXPECT_FALSE(engine->Find("ParticlesOld")->activeSelf()) << "the match runs without the old particles";
  EXPECT_EQ(gloam::Application::targetFrameRate(), 60) << "a stored 0 means 60 at the match start too";
}

TEST_F(MenuTest, EveryWidgetMustBeWiredInSceneData) {
  // Field names with the child object that satisfies each. Fields of the same widget type can
  // share a child, so the scene below needs just one slider, dropdown, input field and toggle.
  const std::vector<std::pair<std::string, std::string>> wiring{
      {"slider_mainV", "P/A"}, {"slider_musicV", "P/A"}, {"dropResolutions", "P/D"},
      {"inputFps", "P/F"},     {"checkEffects", "P/T"},  {"checkShadows", "P/T"}};
  for (const auto& [missing, unused] : wiring) {
    SCOPED_TRACE(missing);
    std::string fields;
    // Builds the JSON for the fields other than the missing one, with a comma before each entry
    // after the first. The children are there in each round, so the load fails because of the
    // unset field and not because of a path that leads nowhere.
    for (const auto& [field, path] : wiring)
      if (field != missing) fields += (fields.empty() ? "\"" : ", \"") + field + "\": \"" + path + "\"";
    try {
      engine->LoadSceneFromText("settings.json", R"({"objects": [{"name": "P", "components": [
        {"type": "GUIScripts::SettingsPanel", "fields": {)" + fields + R"(}}], "children": [
        {"name": "A", "components": [{"type": "UI::Slider"}]}, {"name": "D", "components": [{"type": "UI::Dropdown"}]},
        {"name": "F", "components": [{"type": "UI::InputField"}]}, {"name": "T", "components": [{"type": "UI::Toggle"}]}]}]})");
      ADD_FAILURE() << "expected a load error";
    } catch (const gloam::SceneLoadError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("settings.json"));
      // The message has to name the very field left out in this round; an error about another
      // field would not match.
      EXPECT_THAT(e.what(), ::testing::HasSubstr(missing + ": needs"));
    }
  }
}

}  // namespace
