/*
 * Keeps preferences in an ordered map of typed values, with nested batches that can be undone.
 * Opening a batch pushes a copy of the whole map on a stack; committing drops the newest copy, and
 * rolling back puts it in place of the current entries. Setters and deletes touch only the current
 * map, so they need not know whether a batch is open.
 */
#include "platform/services/MemoryPreferenceStore.h"

#include <cmath>

namespace gloam {

namespace {

PreferenceStore::Type TypeOf(const std::variant<std::int32_t, float, std::string>& value) {
  // The numbers follow the order of the variant's alternatives; reordering those in Value means
  // changing the cases here.
  switch (value.index()) {
    case 0: return PreferenceStore::Type::Int;
    case 1: return PreferenceStore::Type::Float;
    default: return PreferenceStore::Type::Text;
  }
}

}  // namespace

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  // A value of another type counts as absent and is not converted: after SetFloat of 2.0, GetInt
  // with default 7 gives 7.
  return value != nullptr ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::string(defaultValue);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  // Replaces the value and its type together, so a key holds one type at a time.
  entries_.insert_or_assign(std::string(key), Value{value});
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    throw StoreError("cannot store a float that is not a number under the preference key \"" +
                     std::string(key) + "\"; store a finite value");
  }
  entries_.insert_or_assign(std::string(key), Value{value});
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  entries_.insert_or_assign(std::string(key), Value{std::string(value)});
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  // Found first because the map can look up a string_view directly, and a missing key is then
  // simply left alone.
  const auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() { entries_.clear(); }

void MemoryPreferenceStore::Save() {}

// Batches nest. With A=1, begin, A=2, begin, A=3: a rollback gives 2, and a second one gives 1.
void MemoryPreferenceStore::BeginBatch() { batchStarts_.push_back(entries_); }

void MemoryPreferenceStore::CommitBatch() {
  // Keeps the current entries. An outer batch still holds its older copy, so rolling that back
  // undoes this batch's changes too.
  if (!batchStarts_.empty()) batchStarts_.pop_back();
}

void MemoryPreferenceStore::RollbackBatch() noexcept {
  if (batchStarts_.empty()) return;
  // Swapping copies no entries, which suits a noexcept method; the abandoned entries are destroyed
  // with the popped copy.
  entries_.swap(batchStarts_.back());
  batchStarts_.pop_back();
}

std::vector<PreferenceStore::Entry> MemoryPreferenceStore::entries() const {
  std::vector<Entry> out;
  out.reserve(entries_.size());
  // Comes out sorted by key, the map's own order.
  for (const auto& [key, value] : entries_) out.push_back(Entry{key, TypeOf(value), value});
  return out;
}

}  // namespace gloam
