/*
 * Checks how a stored cooldown end is read back from plain or encrypted preferences, the flag in
 * the second argument choosing between them. An absent entry gives no value, and a text that isn't
 * a date-time throws an error naming the key. Each test creates an engine before it touches the
 * preferences.
 */
#include <gloamrest/roulettes/StoredDateTime.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

using ::testing::HasSubstr;

TEST(StoredDateTime, AnAbsentKeyIsNoEndAndAStoredOneReadsBack) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_EQ(ReadStoredDateTime(keys::TimeRoulette, false), std::nullopt);
  EXPECT_EQ(ReadStoredDateTime(keys::RouletteSavedTime, true), std::nullopt);
  gloam::Prefs::SetString(keys::TimeRoulette, "2024-01-01 02:00:00.000");
  SecurePrefs::SetString(keys::RouletteSavedTime, "2024-01-01 01:00:00");
  EXPECT_EQ(ReadStoredDateTime(keys::TimeRoulette, false), DateTime(2024, 1, 1, 2));
  EXPECT_EQ(ReadStoredDateTime(keys::RouletteSavedTime, true), DateTime(2024, 1, 1, 1));
}

TEST(StoredDateTime, ATextThatIsNotADateTimeNamesTheKeyAndTheWayOut) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // Month 13 and the tail both spoil the date, while the line break and the length of 79
  // characters exercise how the error displays the text: the break becomes "?" and the rest is cut
  // off with dots.
  gloam::Prefs::SetString(keys::TimeRouletteServer, std::string("2024-13-01\n00:00:00") + std::string(60, 'x'));
  try {
    ReadStoredDateTime(keys::TimeRouletteServer, false);
    FAIL() << "read as a date-time";
  } catch (const StoredDateTimeError& e) {
    EXPECT_EQ(e.key(), "timeRouletteServer");
    EXPECT_EQ(e.shownText(), "2024-13-01?00:00:00xxxxxxxxxxxxxxxxxxxxx...") << "cut, control characters shown";
    EXPECT_THAT(e.what(), HasSubstr("the stored \"timeRouletteServer\" is not a date-time"));
    EXPECT_THAT(e.what(), HasSubstr("delete that entry to clear the cooldown"));
  }
}

TEST(StoredDateTime, AnUndecryptableSecureEntryIsNoEndButADecryptedTextMustBeADateTime) {
  gloam::Engine engine{gloam::EngineOptions{}};
  // Writing plain text under the hashed name bypasses the encryption, so the entry exists but
  // can't be decrypted. That counts as no end, whereas "soon" below is encrypted properly,
  // decrypts and then fails as a date.
  gloam::Prefs::SetString(SecurePrefs::HashedName(keys::RouletteSavedTime), "not encrypted");
  EXPECT_EQ(ReadStoredDateTime(keys::RouletteSavedTime, true), std::nullopt);
  SecurePrefs::SetString(keys::RouletteSavedTime, "soon");
  EXPECT_THROW(ReadStoredDateTime(keys::RouletteSavedTime, true), StoredDateTimeError);
}

}  // namespace
