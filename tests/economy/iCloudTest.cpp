/*
 * Runs the backup and restore of a player's progress against real scenes and stores. Save gathers
 * seven values from the plain and secure preferences into one JSON record, kept under "1" in the
 * engine's secure store. PopulateElementsFromCloud reads that record, checks it as a whole, writes
 * the values back and reloads the menu. Both leave their outcome in statics, lastSave and
 * lastRestore, which the next call replaces, so tests read them right after the call. A dump of
 * the preferences and the address of a marker object show whether anything was written or
 * reloaded.
 */
#include <gloamrest/economy/iCloud.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "economy/FailingPrefs.h"
#include "platform/services/MemorySecureStore.h"
#include "platform/services/TempDir.h"

using other::iCloud;
using Refusal = other::iCloud::RestoreRefusal;

namespace {

namespace fs = std::filesystem;
using economytest::FailingPrefs;

// A secure store whose writes all fail.
class BrokenSecureStore final : public gloam::SecureStore {
public:
  // HasKey says no while Read throws, so a restore reports StoreFailed here only if it gets as far
  // as Read. Stopping at HasKey would look like an empty store.
  bool HasKey(std::string_view) const override { return false; }
  std::string Read(std::string_view) const override { throw gloam::StoreError("secure store unreadable"); }
  void Write(std::string_view, std::string_view) override { throw gloam::StoreError("secure store is read-only"); }
};

// The build's menu at index 0 holds the backup buttons' component and a marker
// whose identity tells a reload apart.
class Scenes {
public:
  // The build list puts the menu at index 0, which is the scene the fixture loads and a restore
  // loads again.
  Scenes() {
    gloam::testing::WriteFile(dir / "build.json", R"({"scenes": [{"name": "menu", "file": "menu.json"}]})");
    gloam::testing::WriteFile(dir / "menu.json", R"({"objects": [
      {"name": "Backup", "components": [{"type": "other::iCloud"}]}, {"name": "Marker"}]})");
  }
  gloam::testing::TempDir dir;
};

class iCloudTest : public ::testing::Test {
protected:
  // Derived fixtures pass in a store of their own to provoke failures; a null pointer leaves the
  // choice of store to the engine.
  explicit iCloudTest(std::unique_ptr<gloam::PreferenceStore> prefs = nullptr,
                      std::unique_ptr<gloam::SecureStore> secure = nullptr)
      : engine(Options(std::move(prefs), std::move(secure))) {
    // The step after loading lets the scene's components start before a test uses them.
    engine.LoadScene(0);
    engine.Step(0.02f);
  }

  gloam::EngineOptions Options(std::unique_ptr<gloam::PreferenceStore> prefs,
                               std::unique_ptr<gloam::SecureStore> secure) {
    gloam::EngineOptions options;
    options.sceneDir = scenes.dir.path();
    options.prefs = std::move(prefs);
    options.secureStore = std::move(secure);
    return options;
  }

  // Looked up on each call, because a restore reloads the scene and a reference kept from before
  // would then dangle.
  iCloud& Backup() { return *engine.Find("Backup")->GetComponent<iCloud>(); }
  std::string Record() { return engine.secure().Read("1"); }
  // Everything in the preference store, to see that nothing changed.
  std::string Everything() {
    // Secure values appear too, since SecurePrefs keeps them as encrypted texts in this same
    // store. An entry a with the number 5 comes out as "a=5;".
    std::string out;
    for (const auto& e : gloam::Prefs::store().entries()) {
      out += e.key + "=";
      // An entry holds either a text or a number, and std::to_string does not take a text, so the
      // branch is chosen at compile time for each type.
      std::visit([&](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          out += v;
        } else {
          out += std::to_string(v);
        }
      }, e.value);
      out += ";";
    }
    return out;
  }
  // Score and kills are plain entries and the other five are secure ones, so a backup has to read
  // from both kinds.
  void StoreProgress(int score, int kills, const std::string& energy, int hands, int shields, int spears, int saveme) {
    gloam::Prefs::SetInt(keys::Score, score);
    gloam::Prefs::SetInt(keys::CountZombie, kills);
    SecurePrefs::SetString(keys::Energy, energy);
    SecurePrefs::SetInt(keys::Hands, hands);
    SecurePrefs::SetInt(keys::Shields, shields);
    SecurePrefs::SetInt(keys::Spears, spears);
    SecurePrefs::SetInt(keys::SaveMe, saveme);
  }

  // Members are built in this order: Options reads the scene directory while the engine is being
  // constructed, so scenes must come first. The engine is also destroyed before the directory it
  // was given.
  Scenes scenes;
  gloam::Engine engine;
};

TEST_F(iCloudTest, ABackupOnAFreshInstallHoldsTheDefaults) {
  Backup().Save();
  EXPECT_TRUE(iCloud::lastSave.saved);
  EXPECT_EQ(Record(),
            R"({"score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
  // The defaults go into the record alone; reading the missing values must not store them.
  EXPECT_EQ(Everything(), "") << "backing up writes nothing to the preference store";
}

TEST_F(iCloudTest, ABackupHoldsTheSevenStoredValuesAndNotTheCoins) {
  StoreProgress(1500, 321, "110.1", 3, 4, 5, 6);
  // The 999 coins are there to be left out of the record compared below.
  SecurePrefs::SetInt(keys::Coins, 999);
  Backup().Save();
  EXPECT_EQ(Record(),
            R"({"score":"1500","countZombie":"321","energy":"110.1","hands":"3","shields":"4","spears":"5","saveme":"6"})");
}

TEST_F(iCloudTest, AnUnreadableOrCutEnergyRecordIsBackedUpAsWhatItsReadersSee) {
  // This raw text cannot be decrypted, so the energy reads as missing and "100.0" is used.
  gloam::Prefs::SetString(SecurePrefs::HashedName(keys::Energy), "not encrypted");
  Backup().Save();
  EXPECT_NE(Record().find(R"("energy":"100.0")"), std::string::npos) << Record();
  // This one decrypts but has nothing behind the point. Copied as it stands, it would make a
  // record that a restore refuses with BadEnergy.
  SecurePrefs::SetString(keys::Energy, "111.");
  Backup().Save();
  EXPECT_NE(Record().find(R"("energy":"100.0")"), std::string::npos) << Record();
}

TEST_F(iCloudTest, BackupThenPurchasesThenRestoreBringsTheValuesBackKeepsCoinsAndReloadsTheMenu) {
  StoreProgress(1500, 321, "110.1", 3, 4, 5, 6);
  Backup().Save();
  // All seven values now differ from the backup, so a value that the restore skipped would show.
  StoreProgress(1600, 400, "111.2", 10, 11, 12, 13);
  SecurePrefs::SetInt(keys::Coins, 77);
  // Kept for its address only. After the reload the object is gone, so the pointer is compared and
  // not followed.
  gloam::SceneObject* marker = engine.Find("Marker");

  Backup().PopulateElementsFromCloud();

  EXPECT_EQ(iCloud::lastRestore.refusal, Refusal::None);
  // Called between frames, the restore has both written the values and reloaded the scene by the
  // time it returns.
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 1500);
  EXPECT_EQ(gloam::Prefs::GetInt(keys::CountZombie), 321);
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "110.1");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 3);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Shields), 4);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Spears), 5);
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 6);
  EXPECT_EQ(SecurePrefs::GetInt(keys::Coins), 77) << "coins are not part of the record";
  EXPECT_NE(engine.Find("Marker"), marker) << "the menu scene was loaded again";
}

TEST_F(iCloudTest, ARestoreInsideAFrameReloadsAtTheEndOfIt) {
  Backup().Save();
  gloam::SceneObject* marker = engine.Find("Marker");
  auto& holder = engine.CreateObject("Clicker");
  struct Clicker : gloam::Component {
    void Update() override {
      // The restore is started from within Update, while this object belongs to the running scene.
      // Reloading at once would destroy it before the next statement sets done, so the reload has
      // to wait until the frame has finished.
      if (!done) gloam::Engine::Current().Find("Backup")->GetComponent<iCloud>()->PopulateElementsFromCloud();
      done = true;
    }
    bool done = false;
  };
  holder.AddComponent<Clicker>();
  engine.Step(0.02f);
  EXPECT_EQ(iCloud::lastRestore.refusal, Refusal::None);
  EXPECT_NE(engine.Find("Marker"), marker);
}

TEST_F(iCloudTest, ARecordThatCannotBeAppliedWholeWritesNothingAndDoesNotReload) {
  const std::string tail = R"("hands":"1","shields":"2","spears":"3","saveme":"4"})";
  // Just three values vary and the rest are valid, so a refusal can be traced to the one value a
  // case spoils.
  const auto record = [&](const std::string& score, const std::string& energy, const std::string& hands) {
    return R"({"score":")" + score + R"(","countZombie":"9","energy":")" + energy + R"(","hands":")" + hands +
           R"(","shields":"2","spears":"3","saveme":"4"})";
  };
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: nothing under "1"
    Refusal refusal;
  };
  // The cases go from no text to bad JSON, wrong shape, bad numbers and bad energy. A missing
  // record and an empty one count as the same. 4294967296 is two to the power of 32: cut to 32
  // bits it would become 0 and pass, so it must be refused as out of range. The array here is
  // valid JSON, unlike plain text, and so is NotARecord. Energy needs something behind its point,
  // which "11" and "111." lack.
  const std::vector<Case> cases{
      {"nothing backed up", std::nullopt, Refusal::NothingBackedUp},
      {"the empty text", "", Refusal::NothingBackedUp},
      {"not JSON", "my backup", Refusal::NotJson},
      {"a JSON array", R"(["0","0"])", Refusal::NotARecord},
      {"six members", R"({"score":"0","countZombie":"9","energy":"100.0","hands":"1","shields":"2","spears":"3"})",
       Refusal::NotARecord},
      {"a number value", R"({"score":5,"countZombie":"9","energy":"100.0",)" + tail, Refusal::NotARecord},
      {"hands not a number", record("5", "110.0", "many"), Refusal::BadNumber},
      {"hands a fraction", record("5", "110.0", "1.5"), Refusal::BadNumber},
      {"hands with a plus", record("5", "110.0", "+1"), Refusal::BadNumber},
      {"hands with a space", record("5", "110.0", " 1"), Refusal::BadNumber},
      {"hands empty", record("5", "110.0", ""), Refusal::BadNumber},
      {"score past 32 bits", record("4294967296", "110.0", "1"), Refusal::BadNumber},
      {"the last number bad", R"({"score":"5","countZombie":"x","energy":"110.0",)" + tail, Refusal::BadNumber},
      {"energy empty", record("5", "", "1"), Refusal::BadEnergy},
      {"energy cut short", record("5", "11", "1"), Refusal::BadEnergy},
      {"energy without a selection", record("5", "111.", "1"), Refusal::BadEnergy},
  };
  StoreProgress(1600, 400, "111.2", 10, 11, 12, 13);
  const std::string before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto secure = std::make_unique<gloam::MemorySecureStore>();
    // The record is written while the test still owns the store; the next lines hand it over to
    // the engine.
    if (c.stored) secure->Write("1", *c.stored);
    gloam::EngineOptions options = Options(nullptr, std::move(secure));
    gloam::Engine restoring{std::move(options)};
    // This engine has a preference store of its own, so the progress is stored again for the
    // restore to leave alone.
    StoreProgress(1600, 400, "111.2", 10, 11, 12, 13);
    const std::string mine = Everything();
    restoring.LoadScene(0);
    restoring.Step(0.02f);
    gloam::SceneObject* marker = restoring.Find("Marker");
    restoring.Find("Backup")->GetComponent<iCloud>()->PopulateElementsFromCloud();
    EXPECT_EQ(iCloud::lastRestore.refusal, c.refusal) << iCloud::lastRestore.detail;
    EXPECT_FALSE(iCloud::Describe(c.refusal).empty());
    // One bad value spoils the whole record: even the valid ones, such as hands "1" beside a bad
    // kill count, are not written.
    EXPECT_EQ(Everything(), mine);
    EXPECT_EQ(restoring.Find("Marker"), marker) << "no reload";
  }
  EXPECT_EQ(Everything(), before) << "the first engine's store was never touched";
}

TEST_F(iCloudTest, NegativeAndLeadingZeroNumbersAreDecimalIntegers) {
  // "007" is read as decimal 7. The values are JSON strings, so a leading zero that a JSON number
  // could not have is allowed.
  engine.secure().Write("1", R"({"score":"-3","countZombie":"007","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
  Backup().PopulateElementsFromCloud();
  EXPECT_EQ(iCloud::lastRestore.refusal, Refusal::None);
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), -3);
  EXPECT_EQ(gloam::Prefs::GetInt(keys::CountZombie), 7);
}

TEST_F(iCloudTest, TheRestoreOverwritesWithoutMerging) {
  // The record is lower than the stored progress throughout. A merge that kept the larger values
  // would leave a score of 1600 and 10 hands.
  engine.secure().Write("1", R"({"score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
  StoreProgress(1600, 400, "111.2", 10, 11, 12, 13);
  Backup().PopulateElementsFromCloud();
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 0);
  EXPECT_EQ(SecurePrefs::GetString(keys::Energy), "100.0");
  EXPECT_EQ(SecurePrefs::GetInt(keys::Hands), 0);
}

class iCloudFailingPrefsTest : public iCloudTest {
protected:
  iCloudFailingPrefsTest() : iCloudTest(std::make_unique<FailingPrefs>()) {}
  // The engine owns the store, and this pointer only reaches into it. The base class, and with it
  // the engine, is built before this member, so the lookup works here.
  FailingPrefs* prefs = dynamic_cast<FailingPrefs*>(&engine.prefs());
};

TEST_F(iCloudFailingPrefsTest, AWriteThatFailsHalfwayPutsBackWhatWasWrittenAndDoesNotReload) {
  StoreProgress(1500, 321, "110.1", 3, 4, 5, 6);
  Backup().Save();
  StoreProgress(1600, 400, "111.2", 10, 11, 12, 13);
  // The restore writes 6 here before it fails. Putting things back then means deleting the entry,
  // not storing a 0 or the former 13.
  gloam::Prefs::DeleteKey(SecurePrefs::HashedName(keys::SaveMe));  // absent before: must stay absent
  const std::string before = Everything();
  gloam::SceneObject* marker = engine.Find("Marker");
  // Set after the progress is stored, because StoreProgress writes the score as well and would
  // fail first.
  prefs->failKey = std::string(keys::Score);  // energy and the four stocks go through first

  Backup().PopulateElementsFromCloud();

  EXPECT_EQ(iCloud::lastRestore.refusal, Refusal::StoreFailed);
  // The store's own message is carried into the detail.
  EXPECT_NE(iCloud::lastRestore.detail.find("disk full"), std::string::npos);
  EXPECT_EQ(Everything(), before);
  EXPECT_FALSE(SecurePrefs::HasKey(keys::SaveMe));
  EXPECT_EQ(engine.Find("Marker"), marker);
}

class iCloudBrokenSecureStoreTest : public iCloudTest {
protected:
  iCloudBrokenSecureStoreTest() : iCloudTest(nullptr, std::make_unique<BrokenSecureStore>()) {}
};

TEST_F(iCloudBrokenSecureStoreTest, AFailedBackupOrRestoreSaysSoAndChangesNothing) {
  // This still works with the broken store: SecurePrefs keeps its entries in the preference store,
  // and just the backup record goes to the secure store.
  StoreProgress(1500, 321, "110.1", 3, 4, 5, 6);
  const std::string before = Everything();
  Backup().Save();
  EXPECT_FALSE(iCloud::lastSave.saved);
  // The text comes from the exception thrown by Write, so Save catches it and reports it through
  // lastSave and the log.
  EXPECT_NE(iCloud::lastSave.error.find("read-only"), std::string::npos);
  EXPECT_TRUE(engine.log().Contains("the backup was not stored"));
  Backup().PopulateElementsFromCloud();
  EXPECT_EQ(iCloud::lastRestore.refusal, Refusal::StoreFailed);
  EXPECT_EQ(Everything(), before);
}

TEST(iCloudProfile, TheRecordLivesInSecureSqliteOfTheProfile) {
  gloam::testing::TempDir profile;
  Scenes scenes;
  {
    // The block ends the first engine before another opens the same profile, as when the game is
    // closed and started again.
    gloam::EngineOptions options;
    options.profileDir = profile.path();
    options.sceneDir = scenes.dir.path();
    gloam::Engine engine{std::move(options)};
    engine.LoadScene(0);
    engine.Step(0.02f);
    gloam::Prefs::SetInt(keys::Score, 12);
    engine.Find("Backup")->GetComponent<iCloud>()->Save();
    // Changed after the backup, so the 12 expected at the end can come only from the record and
    // not from a preference that was kept.
    gloam::Prefs::SetInt(keys::Score, 99);
  }
  gloam::EngineOptions options;
  options.profileDir = profile.path();
  options.sceneDir = scenes.dir.path();
  // The second engine shares just the profile and scene directories with the first, so the record
  // must have been stored on disk.
  gloam::Engine engine{std::move(options)};
  engine.LoadScene(0);
  engine.Step(0.02f);
  engine.Find("Backup")->GetComponent<iCloud>()->PopulateElementsFromCloud();
  EXPECT_EQ(gloam::Prefs::GetInt(keys::Score), 12);
}

}  // namespace
