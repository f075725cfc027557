/*
 * Keeps preferences in memory and mirrors them to one JSON record. Reads and batch rules go to
 * entries_; each change goes there first and then through Changed, which writes the record unless
 * a batch is open. The constructor and Persist are the two halves of the format, so a change to
 * one must be matched in the other.
 */
#include "platform/services/web/PagePreferenceStore.h"

#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/services/web/PageStorage.h"

namespace gloam {

namespace {

// {"entries": [[key, "int"|"float"|"text", value], ...]}; a float is kept as
// the double it widens to, which narrows back to the same float, and an
// infinity as the text "inf" or "-inf".
constexpr const char* TypeName(PreferenceStore::Type type) {
  return type == PreferenceStore::Type::Int ? "int" : type == PreferenceStore::Type::Float ? "float" : "text";
}

}  // namespace

// A missing record means an empty store. One bad entry refuses the whole record, since skipping it
// would lose it for good at the next write. Loading sets entries_ directly, so that reading does
// not cause a write.
PagePreferenceStore::PagePreferenceStore(std::string name) : name_(std::move(name)) {
  const std::optional<std::string> record = page::ReadRecord(name_);
  if (!record) return;
  const auto damaged = [&](const std::string& what) {
    return StoreError(page::DescribeRecord(name_) + " is not a preference record (" + what +
                      "); restore it from a backup or remove it to start with no preferences");
  };
  // The false turns parse exceptions off; bad text yields a discarded value, which the next line
  // turns into a StoreError.
  const nlohmann::json document = nlohmann::json::parse(*record, nullptr, false);
  if (document.is_discarded()) throw damaged("not JSON");
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array())
    throw damaged("no \"entries\" list");
  for (const nlohmann::json& entry : document["entries"]) {
    if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_string())
      throw damaged("an entry that is not [key, type, value]");
    const std::string key = entry[0].get<std::string>();
    const std::string type = entry[1].get<std::string>();
    const nlohmann::json& value = entry[2];
    // Read as 64 bits and range-checked before narrowing, so 2147483648 is refused rather than
    // wrapped to a negative number.
    if (type == "int" && value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
        value.get<std::int64_t>() <= INT32_MAX)
      entries_.SetInt(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
    else if (type == "float" && value.is_number())
      entries_.SetFloat(key, static_cast<float>(value.get<double>()));
    else if (type == "float" && (value == "inf" || value == "-inf"))
      entries_.SetFloat(key, value == "inf" ? HUGE_VALF : -HUGE_VALF);
    else if (type == "text" && value.is_string())
      entries_.SetString(key, value.get<std::string>());
    else
      throw damaged("the entry \"" + key + "\" has a value that is not its type's");
  }
}

bool PagePreferenceStore::HasKey(std::string_view key) const { return entries_.HasKey(key); }

std::int32_t PagePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return entries_.GetInt(key, defaultValue);
}

float PagePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return entries_.GetFloat(key, defaultValue);
}

std::string PagePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return entries_.GetString(key, defaultValue);
}

// Memory changes before Changed is called, because Persist writes out whatever entries_ holds; the
// other setters and deletes keep the same order.
void PagePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  entries_.SetInt(key, value);
  Changed();
}

void PagePreferenceStore::SetFloat(std::string_view key, float value) {
  entries_.SetFloat(key, value);
  Changed();
}

void PagePreferenceStore::SetString(std::string_view key, std::string_view value) {
  entries_.SetString(key, value);
  Changed();
}

void PagePreferenceStore::DeleteKey(std::string_view key) {
  entries_.DeleteKey(key);
  Changed();
}

void PagePreferenceStore::DeleteAll() {
  entries_.DeleteAll();
  Changed();
}

// Writes at once, without the open-batch test that Changed makes.
void PagePreferenceStore::Save() { Persist(); }

std::vector<PreferenceStore::Entry> PagePreferenceStore::entries() const { return entries_.entries(); }

void PagePreferenceStore::BeginBatch() {
  entries_.BeginBatch();
  // Counts nesting on this side, since Changed needs to know whether any batch is still open.
  ++openBatches_;
}

void PagePreferenceStore::CommitBatch() {
  entries_.CommitBatch();
  // Lowered before Changed, so the outermost commit finds 0 and writes: after two begins, the
  // first commit leaves 1 and writes nothing, the second leaves 0 and persists. The guard keeps an
  // unmatched commit from making the count negative, which would block later writes.
  if (openBatches_ > 0) --openBatches_;
  Changed();
}

// Needs no write, because Changed held the batch's changes back from the record.
void PagePreferenceStore::RollbackBatch() noexcept {
  entries_.RollbackBatch();
  if (openBatches_ > 0) --openBatches_;
}

void PagePreferenceStore::Changed() {
  if (openBatches_ == 0) Persist();
}

void PagePreferenceStore::Persist() {
  nlohmann::json list = nlohmann::json::array();
  for (const Entry& e : entries_.entries()) {
    nlohmann::json value;
    // Infinity must be tested before the plain float case: the library would dump it as null,
    // which the constructor refuses on the next load.
    if (e.type == Type::Int)
      value = std::get<std::int32_t>(e.value);
    else if (e.type == Type::Float && std::isinf(std::get<float>(e.value)))
      value = std::get<float>(e.value) > 0 ? "inf" : "-inf";  // JSON has no infinities
    else if (e.type == Type::Float)
      value = static_cast<double>(std::get<float>(e.value));
    else
      value = std::get<std::string>(e.value);
    // The three parts form a JSON array in the order key, type, value, which the constructor
    // checks by position.
    list.push_back({e.key, TypeName(e.type), std::move(value)});
  }
  // The text is complete before WriteRecord starts, so if dump throws, as it does on invalid
  // UTF-8, the old record is untouched.
  page::WriteRecord(name_, nlohmann::json{{"entries", std::move(list)}}.dump());
}

}  // namespace gloam
