/*
 * Keeps secrets as key and text pairs in one SQLite table, through one lookup and one upsert
 * statement prepared when the store is constructed. HasKey and Read both go through Impl::Find,
 * while Write binds and steps the upsert itself; Use resets the shared statement after each call.
 */
#include "platform/services/SqliteSecureStore.h"

#include <array>
#include <optional>

#include "platform/services/SqliteFile.h"

namespace gloam {

namespace {

constexpr const char* kCreateTable = "CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT NOT NULL)";

constexpr std::array<sqlite::Column, 2> kColumns{{
    {"key", "TEXT", false, true},
    {"value", "TEXT", true, false},
}};

// The final true sets ownerOnly, which the preference store leaves at false.
constexpr sqlite::TableShape kShape{"secure store database", "secure key", kCreateTable, kColumns, true};

}  // namespace

struct SqliteSecureStore::Impl {
  // The statements, declared after it, are finalised before the connection closes.
  sqlite::SqliteFile file;
  sqlite::Statement lookup;
  sqlite::Statement put;

  explicit Impl(std::filesystem::path f) : file(std::move(f), kShape) {
    lookup = file.Prepare("SELECT value FROM entries WHERE key = ?1");
    put = file.Prepare(
        "INSERT INTO entries(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  }

  // Nothing means the key is absent; a stored empty text comes back as an empty string, which is
  // how HasKey tells the two apart.
  std::optional<std::string> Find(std::string_view key) const {
    sqlite3_stmt* statement = lookup.get();
    const sqlite::Use use(statement);
    if (sqlite::BindText(statement, 1, key) != SQLITE_OK) file.ReadFailed();
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) file.ReadFailed();
    // Copied before Use resets the statement, which would invalidate the view.
    return std::string(sqlite::ColumnText(statement, 0));
  }
};

SqliteSecureStore::SqliteSecureStore(std::filesystem::path file)
    : impl_(std::make_unique<Impl>(std::move(file))) {}

SqliteSecureStore::~SqliteSecureStore() = default;

const std::filesystem::path& SqliteSecureStore::File() const { return impl_->file.file(); }

bool SqliteSecureStore::HasKey(std::string_view key) const { return impl_->Find(key).has_value(); }

// An absent key and a stored empty text both read as an empty string; callers that care must ask
// HasKey.
std::string SqliteSecureStore::Read(std::string_view key) const { return impl_->Find(key).value_or(std::string()); }

void SqliteSecureStore::Write(std::string_view key, std::string_view value) {
  sqlite3_stmt* statement = impl_->put.get();
  const sqlite::Use use(statement);
  // Neither text is copied, so both views must stay valid until the step below has run.
  if (sqlite::BindText(statement, 1, key) != SQLITE_OK || sqlite::BindText(statement, 2, value) != SQLITE_OK)
    impl_->file.WriteFailed(key);
  if (sqlite3_step(statement) != SQLITE_DONE) impl_->file.WriteFailed(key);
}

}  // namespace gloam
