/*
 * Pins down how secure entries are named, encrypted and read back, against fixed vectors. Some
 * tests write through SecurePrefs and look at the raw text through gloam::Prefs; others put a
 * prepared raw text in the plain store and read it through SecurePrefs, so that a mistake made
 * alike in both directions still shows. The calls are static and depend on the salt, key, IV and
 * device id given to the engine, so an engine with those options has to exist before the first
 * call.
 */
#include <gloamrest/economy/SecurePrefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "economy/vectors/SecurePrefsVectors.h"

namespace {

namespace V = secure_prefs_vectors;

// The device id is set to that of the vectors because it is part of the hashed name. A test that
// needs another device overwrites it in the returned options before building its engine.
gloam::EngineOptions OptionsWith(std::string_view salt, const std::array<std::uint8_t, 8>& key,
                                 const std::array<std::uint8_t, 8>& iv) {
  gloam::Settings settings;
  settings.securePrefs.salt = std::string(salt);
  settings.securePrefs.key = key;
  settings.securePrefs.iv = iv;
  gloam::EngineOptions options;
  options.settings = settings;
  options.deviceId = std::string(V::DeviceId);
  return options;
}

// An engine on in-memory stores with the settings and device of the vectors.
class SecurePrefsTest : public ::testing::Test {
protected:
  // A fixture object is built for each test, so entries written by one test are not there in the
  // next.
  gloam::Engine engine{OptionsWith(V::Salt, V::Key, V::Iv)};

  static std::string Stored(std::string_view hashedName) {
    return gloam::Prefs::GetString(hashedName, "<absent>");
  }
};

TEST_F(SecurePrefsTest, HashedNameIsTheMd5OfKeySaltAndDevice) {
  for (const auto& v : V::HashedNames) {
    SCOPED_TRACE(v.key);
    EXPECT_EQ(SecurePrefs::HashedName(v.key), v.name);
    // The write must land under the hashed name and leave no entry under the readable key.
    SecurePrefs::SetInt(v.key, 1);
    EXPECT_NE(Stored(v.name), "<absent>");  // a text entry under the hashed name
    EXPECT_FALSE(gloam::Prefs::HasKey(v.key));
  }
}

TEST_F(SecurePrefsTest, IntsAreStoredAsEncryptedDecimalText) {
  for (const auto& v : V::Ints) {
    SCOPED_TRACE(v.value);
    SecurePrefs::SetInt("coins", v.value);
    // With a fixed key and IV the same number gives the same encrypted text, so the stored form
    // can be compared exactly.
    EXPECT_EQ(Stored(SecurePrefs::HashedName("coins")), v.stored);
    // A default of 42 makes a failed read stand out, where 0 could pass for a stored value.
    EXPECT_EQ(SecurePrefs::GetInt("coins", 42), v.value);
    // No type is kept with the entry: a stored int is its decimal text, so reading it as a text
    // works too.
    EXPECT_EQ(SecurePrefs::GetString("coins"), std::to_string(v.value));
  }
}

TEST_F(SecurePrefsTest, TextsAreStoredAsEncryptedUtf16) {
  for (const auto& v : V::Texts) {
    SCOPED_TRACE(v.text);
    SecurePrefs::SetString("energy", v.text);
    EXPECT_EQ(Stored(SecurePrefs::HashedName("energy")), v.stored);
    EXPECT_EQ(SecurePrefs::GetString("energy", "default"), v.text);
  }
}

TEST_F(SecurePrefsTest, FloatsAreStoredAsTheirShortestDecimalText) {
  for (const auto& v : V::Floats) {
    SCOPED_TRACE(v.text);
    SecurePrefs::SetFloat("volume", v.value);
    EXPECT_EQ(Stored(SecurePrefs::HashedName("volume")), v.stored);
    EXPECT_EQ(SecurePrefs::GetString("volume"), v.text);
    // Exact equality is meant here: the shortest text is still long enough to name one float and
    // no other.
    EXPECT_EQ(SecurePrefs::GetFloat("volume", 42.0f), v.value);
  }
}

TEST_F(SecurePrefsTest, FloatsReadBackExactly) {
  // Values where a careless conversion shows: a third needs nine digits, 16777217 is no float and
  // is already rounded to 16777216 before it is stored, and the next ones lie at the ends of the
  // range.
  for (const float value : {0.0f, -0.0f, 1.0f / 3.0f, 16777217.0f, -1.17549435e-38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(value);
    SecurePrefs::SetFloat("f", value);
    const float back = SecurePrefs::GetFloat("f", 42.0f);
    EXPECT_EQ(back, value);
    // Plain comparison takes -0.0 and 0.0 as equal, so the sign is checked on its own.
    EXPECT_EQ(std::signbit(back), std::signbit(value));
    // The text must use a decimal point even where the locale writes a comma, or an entry could
    // not be read under another locale.
    EXPECT_EQ(SecurePrefs::GetString("f").find(','), std::string::npos);
  }
}

TEST_F(SecurePrefsTest, TextsThatAreNotWholeNumbersReadAsTheDefault) {
  const std::string name = SecurePrefs::HashedName("hands");
  for (const auto& v : V::NotInts) {
    SCOPED_TRACE(v.text);
    // These texts decrypt without trouble and fail just as numbers, so they are put in as raw
    // entries and HasKey still finds them.
    gloam::Prefs::SetString(name, v.stored);
    EXPECT_TRUE(SecurePrefs::HasKey("hands"));
    EXPECT_EQ(SecurePrefs::GetInt("hands", -9), -9);
    // Without a given default the fallback is 0.
    EXPECT_EQ(SecurePrefs::GetInt("hands"), 0);
    EXPECT_EQ(SecurePrefs::GetString("hands", "d"), v.text);  // the text itself is readable
    // A failed read neither repairs nor deletes the entry.
    EXPECT_EQ(Stored(name), v.stored);
  }
  // A lenient parser would accept these in part or whole: "1.5x" as 1.5, "1,5" as 1, "0x1p3" as 8,
  // and " 1" and "+1" as 1. The whole text has to be a plain decimal number.
  for (const std::string_view text : {"1,5", " 1", "+1", "", "1.5x", "0x1p3"}) {
    SCOPED_TRACE(text);
    SecurePrefs::SetString("f", text);
    EXPECT_EQ(SecurePrefs::GetFloat("f", -9.0f), -9.0f);
  }
}

// Here decryption itself fails, so GetString gives its default as well, unlike with the texts
// above that are readable but not numbers. HasKey looks for the name and says nothing about
// whether the value can be read.
TEST_F(SecurePrefsTest, TamperedEntriesReadAsTheDefaultAndAreLeftAsTheyAre) {
  const std::string name = SecurePrefs::HashedName("coins");
  for (const auto& v : V::TamperedTexts) {
    SCOPED_TRACE(v.what);
    gloam::Prefs::SetString(name, v.stored);
    EXPECT_TRUE(SecurePrefs::HasKey("coins"));
    EXPECT_EQ(SecurePrefs::GetInt("coins", -1), -1);
    EXPECT_EQ(SecurePrefs::GetString("coins", "d"), "d");
    EXPECT_EQ(SecurePrefs::GetString("coins"), "");
    EXPECT_EQ(SecurePrefs::GetFloat("coins", -1.0f), -1.0f);
    EXPECT_EQ(Stored(name), v.stored);
  }
  // Not even a text entry under the hashed name.
  gloam::Prefs::SetInt(name, 5);
  EXPECT_TRUE(SecurePrefs::HasKey("coins"));
  // The native 5 is not taken for a secure value, and the read leaves it in place.
  EXPECT_EQ(SecurePrefs::GetInt("coins", -1), -1);
  EXPECT_EQ(gloam::Prefs::GetInt(name), 5);
}

TEST_F(SecurePrefsTest, AFreshInstallReadsDefaultsAndWritesNothing) {
  EXPECT_FALSE(SecurePrefs::HasKey("hands"));
  EXPECT_EQ(SecurePrefs::GetInt("hands"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("hands", 3), 3);
  EXPECT_EQ(SecurePrefs::GetString("energy"), "");
  EXPECT_EQ(SecurePrefs::GetString("energy", "100.0"), "100.0");
  EXPECT_EQ(SecurePrefs::GetFloat("volume"), 0.0f);
  EXPECT_EQ(SecurePrefs::GetFloat("volume", 0.5f), 0.5f);
  // Reading a default must not store it, or HasKey would from then on be true for a value nobody
  // set.
  EXPECT_TRUE(gloam::Prefs::store().entries().empty());
}

TEST_F(SecurePrefsTest, EveryCallReachesTheStore) {
  SecurePrefs::SetInt("coins", 10);
  // This write goes around SecurePrefs. A value cached by SetInt would still read as 10, so
  // getting 5 shows that the read went to the store.
  gloam::Prefs::SetString(SecurePrefs::HashedName("coins"), V::Ints[1].stored);  // 5
  EXPECT_EQ(SecurePrefs::GetInt("coins"), 5);
  gloam::Prefs::DeleteKey(SecurePrefs::HashedName("coins"));
  EXPECT_FALSE(SecurePrefs::HasKey("coins"));
}

TEST_F(SecurePrefsTest, DeleteKeyRemovesOnlyThatSecureEntry) {
  SecurePrefs::SetInt("coins", 1);
  SecurePrefs::SetInt("hands", 2);
  // The secure entry sits under its hashed name and this one under the key itself, so neither
  // replaces the other.
  gloam::Prefs::SetInt("coins", 3);  // a plain entry of the same key is another entry
  SecurePrefs::DeleteKey("coins");
  EXPECT_FALSE(SecurePrefs::HasKey("coins"));
  EXPECT_EQ(SecurePrefs::GetInt("hands"), 2);
  EXPECT_EQ(gloam::Prefs::GetInt("coins"), 3);
}

TEST_F(SecurePrefsTest, DeleteAllAlsoRemovesPlainEntries) {
  SecurePrefs::SetInt("coins", 1);
  gloam::Prefs::SetInt("score", 100);
  gloam::Prefs::SetInt("CountZombie", 7);
  gloam::Prefs::SetFloat("mainVolume", 0.5f);
  gloam::Prefs::SetString("timeRoulette", "x");
  // The whole store is emptied, so a caller also loses the score and the volume settings, not just
  // the secure values.
  SecurePrefs::DeleteAll();
  EXPECT_TRUE(gloam::Prefs::store().entries().empty());
  // Saving afterwards must not bring back anything that was set before the deletion.
  SecurePrefs::Save();
  EXPECT_TRUE(gloam::Prefs::store().entries().empty());
}

TEST_F(SecurePrefsTest, RefusesTextThatIsNotUtf8AndWritesNothing) {
  // The byte 0xff occurs in no UTF-8 text, so this cannot be turned into UTF-16. The exception has
  // to come before the write, leaving no half-made entry.
  EXPECT_THROW(SecurePrefs::SetString("energy", "\xff\xfe"), std::invalid_argument);
  EXPECT_FALSE(SecurePrefs::HasKey("energy"));
}

TEST(SecurePrefsSettings, AnEntryWrittenWithAnotherSaltIsNotFound) {
  {
    // The block ends this engine before the one with the other salt is built. The second engine
    // starts with a store of its own, so the entry is put in again there.
    gloam::Engine engine{OptionsWith(V::Salt, V::Key, V::Iv)};
    gloam::Prefs::SetString(V::OtherSaltCoinsName, V::OtherSaltCoinsStored);
    // The salt is part of the hash, so this engine looks under a different name and the entry
    // might as well not exist.
    EXPECT_FALSE(SecurePrefs::HasKey("coins"));
    EXPECT_EQ(SecurePrefs::GetInt("coins", -1), -1);
  }
  // The build with that salt finds it.
  gloam::Engine engine{OptionsWith(V::OtherSalt, V::Key, V::Iv)};
  gloam::Prefs::SetString(V::OtherSaltCoinsName, V::OtherSaltCoinsStored);
  EXPECT_TRUE(SecurePrefs::HasKey("coins"));
  EXPECT_EQ(SecurePrefs::GetInt("coins", -1), 77);
}

TEST(SecurePrefsSettings, AnotherDeviceDoesNotFindTheEntry) {
  gloam::EngineOptions options = OptionsWith(V::Salt, V::Key, V::Iv);
  options.deviceId = "another-device";
  gloam::Engine engine{std::move(options)};
  EXPECT_NE(SecurePrefs::HashedName("coins"), V::HashedNames[0].name);
  // The value is a readable one, the text for 5, placed under the name that the vectors' device
  // would use. HasKey is false because of the name alone.
  gloam::Prefs::SetString(V::HashedNames[0].name, V::Ints[1].stored);
  EXPECT_FALSE(SecurePrefs::HasKey("coins"));
}

// Unlike the salt and the device id, the key and IV take no part in the hashed name. The entry is
// therefore found, but its text cannot be decrypted with the wrong pair.
TEST(SecurePrefsSettings, AnEntryWrittenWithAnotherKeyOrIvIsFoundButReadsAsDefault) {
  struct Case {
    const char* what;
    std::string_view stored;
    std::array<std::uint8_t, 8> key;
    std::array<std::uint8_t, 8> iv;
  };
  for (const Case& c : {Case{"key", V::OtherKeyCoinsStored, V::OtherKey, V::Iv},
                        Case{"iv", V::OtherIvCoinsStored, V::Key, V::OtherIv}}) {
    SCOPED_TRACE(c.what);
    {
      gloam::Engine engine{OptionsWith(V::Salt, V::Key, V::Iv)};
      // Both cases use the same hashed name, since salt and device do not change between them.
      gloam::Prefs::SetString(V::HashedNames[0].name, c.stored);
      EXPECT_TRUE(SecurePrefs::HasKey("coins"));
      EXPECT_EQ(SecurePrefs::GetInt("coins", -1), -1);
      EXPECT_EQ(SecurePrefs::GetString("coins", "d"), "d");
    }
    // Under its own key and IV the same entry reads back.
    gloam::Engine engine{OptionsWith(V::Salt, c.key, c.iv)};
    gloam::Prefs::SetString(V::HashedNames[0].name, c.stored);
    EXPECT_EQ(SecurePrefs::GetInt("coins", -1), 77);
  }
}

}  // namespace
