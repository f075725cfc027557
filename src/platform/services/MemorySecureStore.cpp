/*
 * Keeps secure entries as plain strings in a map.
 */
#include "platform/services/MemorySecureStore.h"

namespace gloam {

bool MemorySecureStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::string MemorySecureStore::Read(std::string_view key) const {
  const auto it = entries_.find(key);
  // A missing key reads like one stored with no text; HasKey tells them apart.
  return it != entries_.end() ? it->second : std::string();
}

void MemorySecureStore::Write(std::string_view key, std::string_view value) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Overwriting through the iterator avoids building a second key string.
    it->second = std::string(value);
  } else {
    entries_.emplace(std::string(key), std::string(value));
  }
}

}  // namespace gloam
