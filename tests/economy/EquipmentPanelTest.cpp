/*
 * Exercises the equipment panel, which pages through three energy pictures and stores the chosen
 * one in the energy record. A test plants a stored entry, loads a small menu scene and presses
 * Left, Right or Save by calling the panel's methods. Paging changes just what is shown; Save
 * writes the record if the shown energy is owned and otherwise falls back to Blue without storing.
 * The record is read again when the panel is activated or RestoreEquipment is called. Scenes that
 * lack a picture or the notice must fail to load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <gloamrest/economy/EquipmentPanel.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

using ::testing::HasSubstr;

namespace {

using GUIScripts::EquipmentPanel;

// `fields` is the inside of a JSON object without its braces, so a test can leave out or break
// single fields while the object tree stays the same.
std::string PanelScene(const std::string& fields) {
  return R"({"objects": [{"name": "Menu", "children": [
    {"name": "Equipment", "components": [{"type": "GUIScripts::EquipmentPanel", "fields": {)" + fields + R"(}}],
     "children": [{"name": "Blue"}, {"name": "Red"}, {"name": "Black"}, {"name": "Closed"}]}]}]})";
}

// The order of the pictures is the energy index used in the record: Blue 0, Red 1, Black 2.
const std::string kFields = R"("energyImages": ["Menu/Equipment/Blue", "Menu/Equipment/Red", "Menu/Equipment/Black"],
  "closedTextEnergy": "Menu/Equipment/Closed")";

// A stored energy entry: absent, a text, or one that does not decrypt.
struct Stored {
  const char* text = nullptr;  // null: absent
  bool unreadable = false;
};

struct EquipmentPanelTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};

  // The entry must be written before the scene loads, because the panel reads it during loading;
  // no step is needed before looking at the pictures. A second call in one test loads a new panel,
  // so the earlier reference must not be used afterwards.
  EquipmentPanel& Open(const Stored& stored = {}) {
    if (stored.text) SecurePrefs::SetString(keys::Energy, stored.text);
    if (stored.unreadable) gloam::Prefs::SetString(SecurePrefs::HashedName(keys::Energy), "bm90IERFUw==");
    engine.LoadSceneFromText("menu.json", PanelScene(kFields));
    return *engine.Find("Menu/Equipment")->GetComponent<EquipmentPanel>();
  }
  // "Red", or "Red closed" when the not-owned notice shows; "?" unless exactly one picture shows.
  std::string Shown() const {
    std::string shown;
    int showing = 0;
    for (const char* name : {"Blue", "Red", "Black"}) {
      if (engine.Find(std::string("Menu/Equipment/") + name)->activeSelf()) {
        shown = name;
        ++showing;
      }
    }
    if (showing != 1) return "?";
    return engine.Find("Menu/Equipment/Closed")->activeSelf() ? shown + " closed" : shown;
  }
  // Checking for the key first keeps "never stored" (nullopt) apart from an entry that is empty or
  // does not decrypt, which both read as "".
  std::optional<std::string> StoredRecord() const {
    if (!SecurePrefs::HasKey(keys::Energy)) return std::nullopt;
    return SecurePrefs::GetString(keys::Energy);
  }
};

struct Paging {
  const char* what;
  Stored stored;
  std::string presses;  // L, R or S (Save)
  // Holds one element more than `presses`: "RS" needs three.
  std::vector<std::string> shown;  // when opened, then after each press
};
// Lets GoogleTest print the case's description in place of the raw bytes of the struct.
void PrintTo(const Paging& p, std::ostream* os) { *os << p.what; }

struct EquipmentPaging : EquipmentPanelTest, ::testing::WithParamInterface<Paging> {};

TEST_P(EquipmentPaging, ShowsOnePictureAtATimeWithTheNoticeOverEnergiesNotOwned) {
  EquipmentPanel& panel = Open(GetParam().stored);
  std::vector<std::string> shown{Shown()};
  for (char press : GetParam().presses) {
    if (press == 'L') panel.Left();
    if (press == 'R') panel.Right();
    if (press == 'S') panel.Save();
    shown.push_back(Shown());
  }
  EXPECT_EQ(shown, GetParam().shown);
}

// The fallback after a refused save is Blue and not the stored selection. With "110.1" the panel
// opens on Red, Right shows Black as closed, and Save jumps to Blue although Red is still the
// stored choice.
INSTANTIATE_TEST_SUITE_P(
    EquipmentPanel, EquipmentPaging,
    ::testing::Values(
        Paging{"fresh install: Right wraps from Black to Blue",
               {},
               "RRR",
               {"Blue", "Red closed", "Black closed", "Blue"}},
        Paging{"Left from Blue wraps to Black", {}, "LL", {"Blue", "Black closed", "Red closed"}},
        Paging{"all owned, Black selected", {"111.2"}, "RL", {"Black", "Blue", "Black"}},
        Paging{"saving an energy not owned snaps back to Blue", {}, "RS", {"Blue", "Red closed", "Blue"}},
        Paging{"Red owned and selected", {"110.1"}, "RS", {"Red", "Black closed", "Blue"}},
        Paging{"saving an owned energy keeps it shown", {"110.0"}, "RS", {"Blue", "Red", "Red"}}));

TEST_F(EquipmentPanelTest, SavingAnOwnedEnergyStoresTheRecordWithItsIndex) {
  EquipmentPanel& panel = Open({"110.0"});
  panel.Right();
  panel.Save();
  // Right moves from index 0 to 1, and Save replaces the selection while both ownership flags
  // stay. The panel's own record must follow the stored one.
  EXPECT_EQ(StoredRecord(), "110.1");
  EXPECT_EQ(panel.Record(), "110.1");
  panel.Left();
  panel.Save();
  EXPECT_EQ(StoredRecord(), "110.0");
}

TEST_F(EquipmentPanelTest, SavingBlueOnAFreshInstallStoresTheDefaultRecord) {
  EquipmentPanel& panel = Open();
  panel.Save();
  // Blue is owned by default, so this save is accepted and creates an entry where there was none.
  EXPECT_EQ(StoredRecord(), "100.0");
}

TEST_F(EquipmentPanelTest, SavingAnEnergyNotOwnedStoresNothing) {
  EquipmentPanel& panel = Open();
  panel.Right();
  panel.Save();
  // A refused save must not create the entry, not even with default contents.
  EXPECT_EQ(StoredRecord(), std::nullopt);
  EXPECT_EQ(panel.ShownEnergy(), 0);

  EquipmentPanel& again = Open({"110.1"});
  again.Right();  // Black, not owned
  again.Save();
  EXPECT_EQ(StoredRecord(), "110.1") << "the stored selection stays as it was";
}

TEST_F(EquipmentPanelTest, ReopeningAfterPagingWithoutSavingShowsTheStoredSelection) {
  EquipmentPanel& panel = Open({"111.1"});
  panel.Right();
  panel.Right();
  // From Red (1), two presses go to Black (2) and wrap to Blue (0), while the stored selection is
  // still Red.
  EXPECT_EQ(Shown(), "Blue");
  SecurePrefs::SetString(keys::Energy, "111.2");  // bought and picked elsewhere meanwhile
  // Switching the object off and on makes the same panel read the record again, so `panel` stays
  // valid. Without that reload it would still show Blue and hold "111.1".
  engine.Find("Menu/Equipment")->SetActive(false);
  engine.Find("Menu/Equipment")->SetActive(true);
  EXPECT_EQ(Shown(), "Black");
  EXPECT_EQ(panel.Record(), "111.2");
}

TEST_F(EquipmentPanelTest, RestoreEquipmentBoundToAButtonReloadsTheRecord) {
  EquipmentPanel& panel = Open({"110.0"});
  panel.Right();
  // Discards the unsaved move to Red and returns to the stored selection, without the object being
  // switched off and on.
  panel.RestoreEquipment();
  EXPECT_EQ(Shown(), "Blue");
}

struct Damaged {
  const char* what;
  Stored stored;
  std::string shown;         // when opened
  std::string record;        // as the panel holds it
  std::string afterRedSave;  // shown after Right and Save
  const char* storedAfter;
};
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.what; }

struct EquipmentDamaged : EquipmentPanelTest, ::testing::WithParamInterface<Damaged> {};

// Records too short to hold a selection read as the default; longer ones keep
// their flags and show Blue when the selection names no energy.
TEST_P(EquipmentDamaged, ReadsSoundlyAndSavesACleanRecord) {
  const Damaged& d = GetParam();
  EquipmentPanel& panel = Open(d.stored);
  EXPECT_EQ(Shown(), d.shown);
  EXPECT_EQ(panel.Record(), d.record);
  // From Blue this reaches Red, but the last case opens on Red and so reaches Black.
  panel.Right();
  panel.Save();
  EXPECT_EQ(Shown(), d.afterRedSave);
  EXPECT_EQ(StoredRecord(), std::optional<std::string>(d.storedAfter));
}

// A short record loses its flags on reading: "110." is held as "100.0", so Red counts as not
// owned, the save is refused and the stored text stays "110.". A long record keeps its flags:
// "110.x" opens on Blue, Red is owned, and saving replaces the bad selection to give "110.1". In
// "011.1" Red and Black are owned, so Right and Save store "011.2".
INSTANTIATE_TEST_SUITE_P(
    EquipmentPanel, EquipmentDamaged,
    ::testing::Values(Damaged{"empty text", {""}, "Blue", "100.0", "Blue", ""},
                      Damaged{"one character", {"1"}, "Blue", "100.0", "Blue", "1"},
                      Damaged{"no selection after the dot", {"110."}, "Blue", "100.0", "Blue", "110."},
                      Damaged{"an entry that does not decrypt", {nullptr, true}, "Blue", "100.0", "Blue", ""},
                      Damaged{"a selection that is no number", {"110.x"}, "Blue", "110.x", "Red", "110.1"},
                      Damaged{"a selection past the energies", {"110.7"}, "Blue", "110.7", "Red", "110.1"},
                      Damaged{"a negative selection", {"110.-1"}, "Blue", "110.-1", "Red", "110.1"},
                      Damaged{"Blue not owned", {"011.1"}, "Red", "011.1", "Black", "011.2"}));

struct BadPanel {
  const char* what;
  std::string fields;
  std::string error;
};
void PrintTo(const BadPanel& b, std::ostream* os) { *os << b.what; }

class EquipmentPanelLoad : public ::testing::TestWithParam<BadPanel> {};

TEST_P(EquipmentPanelLoad, ScenesWithoutThreePicturesAndTheNoticeDoNotLoad) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // The exception is caught by hand because its message is checked too: it must name the object at
  // fault as well as the reason.
  try {
    engine.LoadSceneFromText("menu.json", PanelScene(GetParam().fields));
    FAIL() << "loaded";
  } catch (const gloam::SceneLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Menu/Equipment"));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
  }
}

// The null entry still makes a list of three, so the count alone would accept it; empty entries
// need their own check.
INSTANTIATE_TEST_SUITE_P(
    EquipmentPanel, EquipmentPanelLoad,
    ::testing::Values(BadPanel{"two pictures",
                               R"("energyImages": ["Menu/Equipment/Blue", "Menu/Equipment/Red"],
                                  "closedTextEnergy": "Menu/Equipment/Closed")",
                               "exactly three pictures"},
                      BadPanel{"a missing picture",
                               R"("energyImages": ["Menu/Equipment/Blue", null, "Menu/Equipment/Black"],
                                  "closedTextEnergy": "Menu/Equipment/Closed")",
                               "every entry needs a picture"},
                      BadPanel{"no notice",
                               R"("energyImages": ["Menu/Equipment/Blue", "Menu/Equipment/Red", "Menu/Equipment/Black"])",
                               "closedTextEnergy"}));

}  // namespace
