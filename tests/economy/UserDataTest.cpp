/*
 * Checks the JSON form of the backup record in both directions. Writing is strict, with one field
 * order and no whitespace, while reading takes the members in any order and spacing but accepts
 * nothing except the seven expected strings. A refused text yields no record, an error that
 * separates broken JSON from JSON of the wrong shape, and a detail that is not empty.
 */
#include <gloamrest/economy/UserData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using other::UserData;

namespace {

TEST(UserData, DefaultsAreWrittenAsSevenStringsInFieldOrderWithoutWhitespace) {
  // The whole text is compared, so a new or moved field breaks this test. Energy is the one
  // default that is not "0".
  EXPECT_EQ(UserData{}.ToJson(),
            R"({"score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
}

TEST(UserData, TextsAreEscapedAsJsonStrings) {
  UserData data;
  // In memory the text is 11"\.0, and the JSON puts a backslash before the quote and another
  // before the backslash.
  data.energy = "11\"\\.0";
  data.score = "-12";
  EXPECT_EQ(data.ToJson(),
            R"({"score":"-12","countZombie":"0","energy":"11\"\\.0","hands":"0","shields":"0","spears":"0","saveme":"0"})");
}

TEST(UserData, ReadsBackWhatItWrites) {
  // The fields hold seven different values, so two fields swapped on the way out or in would show.
  UserData data;
  data.score = "1234";
  data.countZombie = "77";
  data.energy = "111.2";
  data.hands = "3";
  data.shields = "4";
  data.spears = "5";
  data.saveme = "6";
  const auto back = UserData::FromJson(data.ToJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, data);
}

TEST(UserData, MembersMayComeInAnyOrderAndWithWhitespace) {
  const auto data = UserData::FromJson(R"( { "saveme" : "6", "spears":"5", "shields":"4", "hands":"3",
      "energy":"110.1", "countZombie":"2", "score":"1" } )");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->saveme, "6");
  EXPECT_EQ(data->energy, "110.1");
  EXPECT_EQ(data->score, "1");
}

TEST(UserData, OnlyAnObjectOfExactlyTheSevenStringsIsARecord) {
  // The members come without their braces, so that the cases can leave one off, add text behind
  // them or append a member.
  const std::string good =
      R"("score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0")";
  struct Case {
    const char* name;
    std::string text;
    UserData::ParseError error;
  };
  // The error depends on whether the text parses at all. Named members between square brackets are
  // no valid JSON, hence NotJson, while the quoted text "{}" is valid JSON that is not an object,
  // hence NotARecord. A repeated "hands" is refused and not settled in favour of the last value,
  // and the number 0 is not converted to "0".
  const std::vector<Case> cases{
      {"empty", "", UserData::ParseError::NotJson},
      {"plain text", "backup", UserData::ParseError::NotJson},
      {"cut short", "{" + good, UserData::ParseError::NotJson},
      {"trailing text", "{" + good + "}x", UserData::ParseError::NotJson},
      {"an array", "[" + good + "]", UserData::ParseError::NotJson},
      {"a string", R"("{}")", UserData::ParseError::NotARecord},
      {"an empty object", "{}", UserData::ParseError::NotARecord},
      {"a member missing", R"({"score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0"})",
       UserData::ParseError::NotARecord},
      {"an eighth member", "{" + good + R"(,"coins":"5"})", UserData::ParseError::NotARecord},
      {"a member twice", "{" + good + R"(,"hands":"9"})", UserData::ParseError::NotARecord},
      {"a renamed member", R"({"Score":"0","countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})",
       UserData::ParseError::NotARecord},
      {"a number", R"({"score":0,"countZombie":"0","energy":"100.0","hands":"0","shields":"0","spears":"0","saveme":"0"})",
       UserData::ParseError::NotARecord},
      {"a null", R"({"score":"0","countZombie":"0","energy":null,"hands":"0","shields":"0","spears":"0","saveme":"0"})",
       UserData::ParseError::NotARecord},
      {"a nested object", R"({"score":"0","countZombie":"0","energy":{},"hands":"0","shields":"0","spears":"0","saveme":"0"})",
       UserData::ParseError::NotARecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from None shows that FromJson really sets the error.
    UserData::ParseError error = UserData::ParseError::None;
    std::string detail;
    EXPECT_FALSE(UserData::FromJson(c.text, &error, &detail).has_value());
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(detail.empty());
  }
}

}  // namespace
