#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The text stored under "energy": characters 0..2 are the ownership flags of Blue, Red and Black
/// ('1' owned), character 3 is '.', and from character 4 on the decimal index of the selected
/// energy. "100.0" when absent.
class EnergyRecord {
public:
  /// Blue owned and selected.
  static constexpr std::string_view Default = "100.0";
  /// The energies' indices: flags and selection.
  static constexpr int Blue = 0;  ///< flag 0
  static constexpr int Red = 1;  ///< flag 1
  static constexpr int Black = 2;  ///< flag 2

  /// The record an absent entry means: Blue owned and selected.
  EnergyRecord() = default;

  /// Readers take the selection from index 4 on, which a text shorter than five characters (e.g. an
  /// unreadable entry read as "") does not hold: such a text reads as the default everywhere rather
  /// than as an out-of-range read. A text of five or more characters is kept exactly, so the
  /// readers' exact compares see what is stored.
  static EnergyRecord FromStored(std::string_view text);

  /// Flag `index` (0 Blue, 1 Red, 2 Black) is '1'. Any other index is not owned.
  bool Owned(int index) const;

  /// The text from index 4 (the fifth character) to the end, possibly empty.
  std::string_view SelectedText() const;
  /// SelectedText as a decimal number when it names an energy (0, 1 or 2); nothing otherwise.
  std::optional<int> SelectedIndex() const;

  /// This record with flag `index` set to '1', everything else unchanged.
  EnergyRecord WithOwned(int index) const;
  /// The first four characters of this record followed by `index` in decimal.
  EnergyRecord WithSelected(int index) const;

  /// The length of the text.
  std::size_t Length() const { return text_.size(); }
  /// The text as stored.
  const std::string& ToString() const { return text_; }

  /// The same text.
  friend bool operator==(const EnergyRecord&, const EnergyRecord&) = default;

private:
  explicit EnergyRecord(std::string text) : text_(std::move(text)) {}

  std::string text_{Default};
};
