/*
 * Keeps typed preferences as rows of one SQLite table, using five statements that are prepared
 * once and shared by all calls. The setters pass through Impl::Write, which stores a type name
 * beside the value; the typed getters pass through Impl::Find, where ReadRow checks the stored
 * value against that name before it is converted. Connection and batch state live in the
 * SqliteFile, which is asked before each write or deletion whether the current batch still stands.
 * Each call wraps its statement in Use, so the next call finds it reset and without bindings.
 */
#include "platform/services/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/services/SqliteFile.h"

namespace gloam {

namespace {

using sqlite::BindText;
using sqlite::ColumnText;
using sqlite::Quoted;
using sqlite::Statement;
using sqlite::Use;

// The value column has no declared type, so SQLite applies no conversion and keeps an integer, a
// float or a text in the form it was bound. ReadRow relies on this when it compares the storage
// class with the type name. A change to these columns needs a matching change in kColumns.
constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL "
    "CHECK (type IN ('int','float','text')), value NOT NULL)";

// `key` may or may not carry NOT NULL; SQLite treats both alike here.
constexpr std::array<sqlite::Column, 3> kColumns{{
    {"key", "TEXT", false, true},
    {"type", "TEXT", true, false},
    {"value", "", true, false},
}};

constexpr sqlite::TableShape kShape{"preference database", "preference key", kCreateTable, kColumns};

// These names are stored in the file and must agree with the CHECK clause of the table and with
// TypeFromName; renaming one would make existing rows unreadable.
const char* TypeName(PreferenceStore::Type type) {
  switch (type) {
    case PreferenceStore::Type::Int: return "int";
    case PreferenceStore::Type::Float: return "float";
    case PreferenceStore::Type::Text: return "text";
  }
  return "text";
}

// The match is exact, so "Int" or an unknown name gives nothing and the row counts as unreadable.
std::optional<PreferenceStore::Type> TypeFromName(std::string_view name) {
  if (name == "int") return PreferenceStore::Type::Int;
  if (name == "float") return PreferenceStore::Type::Float;
  if (name == "text") return PreferenceStore::Type::Text;
  return std::nullopt;
}

// The value of a row as its stored type says, or nothing when the row was
// edited to hold a value of another kind.
std::optional<PreferenceStore::Entry> ReadRow(sqlite3_stmt* statement, int keyColumn,
                                              int typeColumn, int valueColumn) {
  const auto type = TypeFromName(ColumnText(statement, typeColumn));
  if (!type) return std::nullopt;
  PreferenceStore::Entry entry{std::string(ColumnText(statement, keyColumn)), *type, {}};
  // The storage class is taken before the value is fetched, because SQLite's column getters
  // convert silently: text "abc" would come back as the integer 0.
  const int storage = sqlite3_column_type(statement, valueColumn);
  switch (*type) {
    case PreferenceStore::Type::Int: {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 v = sqlite3_column_int64(statement, valueColumn);
      // SQLite integers have 64 bits. A row holding 3000000000 exceeds the 32-bit maximum of
      // 2147483647 and is refused here; the cast below would turn it into -1294967296.
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      entry.value = static_cast<std::int32_t>(v);
      break;
    }
    case PreferenceStore::Type::Float:
      // A whole number is accepted too, so a row edited to hold 2 reads as 2.0.
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
      entry.value = static_cast<float>(sqlite3_column_double(statement, valueColumn));
      break;
    case PreferenceStore::Type::Text:
      if (storage != SQLITE_TEXT) return std::nullopt;
      // The text belongs to the statement and is lost at its next step or reset, so the entry
      // takes a copy.
      entry.value = std::string(ColumnText(statement, valueColumn));
      break;
  }
  return entry;
}

}  // namespace

struct SqlitePreferenceStore::Impl {
  sqlite::SqliteFile file;
  Statement lookup;
  Statement put;
  Statement remove;
  Statement removeAll;
  Statement list;

  // The statements, declared after it, are finalised before the connection closes.
  explicit Impl(std::filesystem::path f) : file(std::move(f), kShape) {}

  [[noreturn]] void ReadFailed() const { file.ReadFailed(); }
  [[noreturn]] void WriteFailed(std::string_view key) const { file.WriteFailed(key); }

  // Must run before any other use of the Impl, whose statements are null until then. The table
  // already exists at this point, since constructing the file opens or creates it; preparing
  // against a missing table would fail.
  void PrepareAll() {
    lookup = file.Prepare("SELECT key, type, value FROM entries WHERE key = ?1");
    // An existing key has both its type and value replaced, so a key can go from int to text
    // without leaving a mismatched row.
    put = file.Prepare(
        "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    remove = file.Prepare("DELETE FROM entries WHERE key = ?1");
    removeAll = file.Prepare("DELETE FROM entries");
    list = file.Prepare("SELECT key, type, value FROM entries ORDER BY key");
  }

  // Runs the lookup for a key; gives the row's entry, or nothing when the key
  // is absent or its row holds a value of another kind than its type.
  std::optional<Entry> Find(std::string_view key, bool* present = nullptr) const {
    sqlite3_stmt* statement = lookup.get();
    const Use use(statement);
    if (BindText(statement, 1, key) != SQLITE_OK) ReadFailed();
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
      if (present != nullptr) *present = false;
      return std::nullopt;
    }
    if (rc != SQLITE_ROW) ReadFailed();
    // Set before the row is decoded: a row with an unreadable value counts as present, so HasKey
    // gives true while the typed getters give their default.
    if (present != nullptr) *present = true;
    return ReadRow(statement, 0, 1, 2);
  }

  // Shared path of the setters. The callback binds parameter 3 and returns SQLite's result code,
  // so a failed value binding is reported like a failed key binding.
  template <typename Bind>
  void Write(std::string_view key, Type type, Bind bindValue) {
    file.CheckBatchAlive(key);
    sqlite3_stmt* statement = put.get();
    const Use use(statement);
    if (BindText(statement, 1, key) != SQLITE_OK ||
        sqlite3_bind_text(statement, 2, TypeName(type), -1, SQLITE_STATIC) != SQLITE_OK ||
        bindValue(statement) != SQLITE_OK) {
      WriteFailed(key);
    }
    if (sqlite3_step(statement) != SQLITE_DONE) WriteFailed(key);
  }
};

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file)
    : impl_(std::make_unique<Impl>(std::move(file))) {
  impl_->PrepareAll();
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

const std::filesystem::path& SqlitePreferenceStore::File() const { return impl_->file.file(); }

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  bool present = false;
  impl_->Find(key, &present);
  return present;
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto entry = impl_->Find(key);
  // Find sets the value from the same type it reports, so once the type matches, std::get cannot
  // throw.
  if (!entry || entry->type != Type::Int) return defaultValue;
  return std::get<std::int32_t>(entry->value);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto entry = impl_->Find(key);
  if (!entry || entry->type != Type::Float) return defaultValue;
  return std::get<float>(entry->value);
}

std::string SqlitePreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
  auto entry = impl_->Find(key);
  if (!entry || entry->type != Type::Text) return std::string(defaultValue);
  return std::get<std::string>(std::move(entry->value));
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  impl_->Write(key, Type::Int, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    // SQLite turns NaN into NULL, which the table refuses.
    throw StoreError("cannot store a float that is not a number under the preference key \"" +
                     std::string(key) + "\" in " + Quoted(impl_->file.file()) + "; store a finite value");
  }
  impl_->Write(key, Type::Float, [value](sqlite3_stmt* s) {
    // Widening a float to double is exact, so GetFloat narrows it back to the same float.
    return sqlite3_bind_double(s, 3, static_cast<double>(value));
  });
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  // The view is not copied, but Write steps the statement before it returns, while the caller's
  // text is still alive.
  impl_->Write(key, Type::Text, [value](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  impl_->file.CheckBatchAlive(key);
  sqlite3_stmt* statement = impl_->remove.get();
  const Use use(statement);
  // Deleting an absent key also ends in SQLITE_DONE, so it is not an error.
  if (BindText(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
    impl_->WriteFailed(key);
  }
}

void SqlitePreferenceStore::DeleteAll() {
  // No single key is involved, so "*" takes its place.
  impl_->file.CheckBatchAlive("*");
  sqlite3_stmt* statement = impl_->removeAll.get();
  const Use use(statement);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    throw StoreError("cannot delete the entries of " + Quoted(impl_->file.file()) + " (" +
                     impl_->file.Message() + "); check that the file and its folder are writable");
  }
}

// Each write outside a batch, and each outermost batch, is committed durably
// on its own; nothing waits for Save.
void SqlitePreferenceStore::Save() {}

void SqlitePreferenceStore::BeginBatch() { impl_->file.BeginBatch(); }
void SqlitePreferenceStore::CommitBatch() { impl_->file.CommitBatch(); }
void SqlitePreferenceStore::RollbackBatch() noexcept { impl_->file.RollbackBatch(); }

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::entries() const {
  sqlite3_stmt* statement = impl_->list.get();
  const Use use(statement);
  std::vector<Entry> out;
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    // An error part-way throws and discards the rows gathered so far, so a caller never takes a
    // partial list for a complete one.
    if (rc != SQLITE_ROW) impl_->ReadFailed();
    if (auto entry = ReadRow(statement, 0, 1, 2)) out.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace gloam
