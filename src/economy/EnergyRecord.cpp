/*
 * Reads and edits the energy record, a short text with three ownership flags, a separator and the
 * selected index. In "101.2" flags 0 and 2 are owned, flag 1 is not, and the selection is "2". The
 * With methods return a changed copy and leave the original alone.
 */
#include <gloamrest/economy/EnergyRecord.h>

#include <charconv>

namespace {

constexpr std::size_t kSelectionStart = 4;
// Three flags, ".", at least one digit of the selection.
constexpr std::size_t kShortestRecord = 5;
constexpr int kFlagCount = 3;

}  // namespace

EnergyRecord EnergyRecord::FromStored(std::string_view text) {
  if (text.size() < kShortestRecord) return EnergyRecord{};
  return EnergyRecord(std::string(text));
}

bool EnergyRecord::Owned(int index) const {
  return index >= 0 && index < kFlagCount && text_[static_cast<std::size_t>(index)] == '1';
}

std::string_view EnergyRecord::SelectedText() const {
  return std::string_view(text_).substr(kSelectionStart);
}

std::optional<int> EnergyRecord::SelectedIndex() const {
  const std::string_view text = SelectedText();
  int index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole text must be a number: "1x" parses as 1 but stops early, so it counts as no
  // selection.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (index < Blue || index > Black) return std::nullopt;
  return index;
}

EnergyRecord EnergyRecord::WithOwned(int index) const {
  if (index < 0 || index >= kFlagCount) return *this;
  std::string text = text_;
  text[static_cast<std::size_t>(index)] = '1';
  return EnergyRecord(std::move(text));
}

// Replaces everything after the separator. The index is not checked here, so callers pass one they
// have already checked.
EnergyRecord EnergyRecord::WithSelected(int index) const {
  return EnergyRecord(text_.substr(0, kSelectionStart) + std::to_string(index));
}
