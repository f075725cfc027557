/*
 * Pins down the text format of the energy record and how odd stored texts are read. The first
 * three characters are ownership flags for Blue, Red and Black, the fourth is a separator, and the
 * rest is the selection. In "110.1", Blue and Red are owned and Red is selected. Texts under five
 * characters are replaced by the default "100.0", while longer ones are kept as they are, even
 * when a flag or the selection makes no sense.
 */
#include <gloamrest/economy/EnergyRecord.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

TEST(EnergyRecord, TheAbsentRecordOwnsAndSelectsBlue) {
  const EnergyRecord record;
  EXPECT_EQ(record.ToString(), "100.0");
  EXPECT_EQ(record, EnergyRecord::FromStored(EnergyRecord::Default));
  EXPECT_TRUE(record.Owned(EnergyRecord::Blue));
  EXPECT_FALSE(record.Owned(EnergyRecord::Red));
  EXPECT_FALSE(record.Owned(EnergyRecord::Black));
  EXPECT_EQ(record.SelectedText(), "0");
  EXPECT_EQ(record.SelectedIndex(), 0);
}

TEST(EnergyRecord, ReadsFlagsAndSelectionAsStored) {
  struct Case {
    std::string_view stored;
    std::string_view kept;  // what the record holds
    std::array<bool, 3> owned;
    std::string_view selectedText;
    // Empty when the selection text names none of the three energies. The text is read as a
    // number, so "01" gives 1, but a sign or a leading space makes it invalid.
    std::optional<int> selectedIndex;
  };
  const Case cases[] = {
      {"100.0", "100.0", {true, false, false}, "0", 0},
      {"110.1", "110.1", {true, true, false}, "1", 1},
      {"111.2", "111.2", {true, true, true}, "2", 2},
      // The selection is read whatever the first four characters are.
      {"000.2", "000.2", {false, false, false}, "2", 2},
      {"abcd1", "abcd1", {false, false, false}, "1", 1},
      // Only "1" owns.
      {"1x2.0", "1x2.0", {true, false, false}, "0", 0},
      // A longer remainder is kept for the readers' exact compares.
      {"110.12", "110.12", {true, true, false}, "12", std::nullopt},
      {"110.01", "110.01", {true, true, false}, "01", 1},
      {"110.-1", "110.-1", {true, true, false}, "-1", std::nullopt},
      {"110. 1", "110. 1", {true, true, false}, " 1", std::nullopt},
      {"110.3", "110.3", {true, true, false}, "3", std::nullopt},
      // Shorter than five characters, so no selection digit (an unreadable
      // entry reads as ""): read as the absent record, flags and all.
      {"110.", "100.0", {true, false, false}, "0", 0},
      {"1111", "100.0", {true, false, false}, "0", 0},
      {"", "100.0", {true, false, false}, "0", 0},
      {"1", "100.0", {true, false, false}, "0", 0},
      {"111", "100.0", {true, false, false}, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const EnergyRecord record = EnergyRecord::FromStored(c.stored);
    EXPECT_EQ(record.ToString(), c.kept);
    // The length counts the kept text and not the stored one: "110." has four characters but is
    // held as the five of "100.0".
    EXPECT_EQ(record.Length(), c.kept.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record.Owned(i), c.owned[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(record.SelectedText(), c.selectedText);
    EXPECT_EQ(record.SelectedIndex(), c.selectedIndex);
  }
}

TEST(EnergyRecord, IndicesPastTheFlagsAreNotOwned) {
  // Every flag is "1" and so is the selection at index 4, so a lookup that merely compared the
  // character would report index 4 as owned.
  const EnergyRecord record = EnergyRecord::FromStored("111.1");
  EXPECT_FALSE(record.Owned(-1));
  EXPECT_FALSE(record.Owned(3));  // the '.'
  EXPECT_FALSE(record.Owned(4));
}

TEST(EnergyRecord, BuyingSetsOneFlagAndKeepsTheRest) {
  struct Case {
    std::string_view before;
    int index;
    std::string_view after;
  };
  // Buying writes "1" at the flag's place and leaves the selection text alone, so "100.12" becomes
  // "110.12". A damaged flag is repaired by the purchase. Index 3 is past the flags and changes
  // nothing, which keeps the separator intact.
  for (const Case& c : {Case{"100.0", EnergyRecord::Red, "110.0"},
                        Case{"110.1", EnergyRecord::Black, "111.1"},
                        Case{"100.12", EnergyRecord::Red, "110.12"},
                        Case{"1x0.2", EnergyRecord::Red, "110.2"},
                        Case{"110.1", EnergyRecord::Red, "110.1"},
                        Case{"100.0", 3, "100.0"}}) {
    SCOPED_TRACE(std::string(c.before) + " + " + std::to_string(c.index));
    EXPECT_EQ(EnergyRecord::FromStored(c.before).WithOwned(c.index).ToString(), c.after);
  }
}

TEST(EnergyRecord, SelectingKeepsTheFirstFourCharacters) {
  struct Case {
    std::string_view before;
    int index;
    std::string_view after;
  };
  // The whole remainder is replaced, not just its first digit: "110.12" with Blue becomes "110.0".
  // "110." is too short and is read as "100.0" first, so its Red flag is gone before the selection
  // is written. The result "100.1" also shows that selecting does not check ownership.
  for (const Case& c : {Case{"110.0", EnergyRecord::Red, "110.1"},
                        Case{"111.1", EnergyRecord::Black, "111.2"},
                        Case{"110.12", EnergyRecord::Blue, "110.0"},
                        Case{"110.", EnergyRecord::Red, "100.1"}}) {
    SCOPED_TRACE(std::string(c.before) + " select " + std::to_string(c.index));
    const EnergyRecord after = EnergyRecord::FromStored(c.before).WithSelected(c.index);
    EXPECT_EQ(after.ToString(), c.after);
    EXPECT_EQ(after.SelectedIndex(), c.index);
  }
}

}  // namespace
