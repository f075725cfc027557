/*
 * Holds named texts in a map loaded once from a JSON record, so lookups do not touch storage.
 * Write saves a changed copy of the whole map before adopting it.
 */
#include "platform/services/web/PageSecureStore.h"

#include <nlohmann/json.hpp>

#include "platform/services/web/PageStorage.h"

namespace gloam {

PageSecureStore::PageSecureStore(std::string name) : name_(std::move(name)) {
  const std::optional<std::string> record = page::ReadRecord(name_);
  if (!record) return;
  const nlohmann::json document = nlohmann::json::parse(*record, nullptr, false);
  // Also catches text that is not JSON, since a discarded parse result is not an object.
  if (!document.is_object())
    throw StoreError(page::DescribeRecord(name_) +
                     " is not a secure store record (a JSON object of texts); restore it or remove it");
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string())
      throw StoreError(page::DescribeRecord(name_) + " holds a value for \"" + key +
                       "\" that is not a text; restore the record or remove it");
    entries_.emplace(key, value.get<std::string>());
  }
}

bool PageSecureStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::string PageSecureStore::Read(std::string_view key) const {
  const auto it = entries_.find(key);
  // A missing key reads as empty text, the same as a stored empty one; HasKey tells them apart.
  return it == entries_.end() ? std::string() : it->second;
}

void PageSecureStore::Write(std::string_view key, std::string_view value) {
  // Working on a copy means that if WriteRecord throws, entries_ still matches the last record
  // kept.
  auto next = entries_;
  next.insert_or_assign(std::string(key), std::string(value));
  page::WriteRecord(name_, nlohmann::json(next).dump());
  entries_ = std::move(next);  // only what was kept
}

}  // namespace gloam
