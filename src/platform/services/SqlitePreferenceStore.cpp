#include "platform/services/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <strings.h>

namespace gloam {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL "
    "CHECK (type IN ('int','float','text')), value NOT NULL)";

// The default rollback journal is used on purpose: the database stays one file
// that a player can copy or move, with no -wal/-shm companions, and writes are
// rare enough that WAL's speed buys nothing. synchronous=FULL makes each commit
// durable before the call returns.
constexpr const char* kConnectionSetup = "PRAGMA synchronous = FULL";

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Leaves a cached statement ready for its next use whatever happens.
class Use {
public:
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

private:
  sqlite3_stmt* statement_;
};

std::string Quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

const char* TypeName(PreferenceStore::Type type) {
  switch (type) {
    case PreferenceStore::Type::Int: return "int";
    case PreferenceStore::Type::Float: return "float";
    case PreferenceStore::Type::Text: return "text";
  }
  return "text";
}

std::optional<PreferenceStore::Type> TypeFromName(std::string_view name) {
  if (name == "int") return PreferenceStore::Type::Int;
  if (name == "float") return PreferenceStore::Type::Float;
  if (name == "text") return PreferenceStore::Type::Text;
  return std::nullopt;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string_view{} : std::string_view(text, static_cast<std::size_t>(bytes));
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // The statement runs before the call returns, so the text need not be copied.
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

// The value of a row as its stored type says, or nothing when the row was
// edited to hold a value of another kind.
std::optional<PreferenceStore::Entry> ReadRow(sqlite3_stmt* statement, int keyColumn,
                                              int typeColumn, int valueColumn) {
  const auto type = TypeFromName(ColumnText(statement, typeColumn));
  if (!type) return std::nullopt;
  PreferenceStore::Entry entry{std::string(ColumnText(statement, keyColumn)), *type, {}};
  const int storage = sqlite3_column_type(statement, valueColumn);
  switch (*type) {
    case PreferenceStore::Type::Int: {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 v = sqlite3_column_int64(statement, valueColumn);
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      entry.value = static_cast<std::int32_t>(v);
      break;
    }
    case PreferenceStore::Type::Float:
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
      entry.value = static_cast<float>(sqlite3_column_double(statement, valueColumn));
      break;
    case PreferenceStore::Type::Text:
      if (storage != SQLITE_TEXT) return std::nullopt;
      entry.value = std::string(ColumnText(statement, valueColumn));
      break;
  }
  return entry;
}

}  // namespace

struct SqlitePreferenceStore::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  Statement lookup;
  Statement put;
  Statement remove;
  Statement removeAll;
  Statement list;

  explicit Impl(std::filesystem::path f) : file(std::move(f)) {}
  ~Impl() {
    lookup.reset();
    put.reset();
    remove.reset();
    removeAll.reset();
    list.reset();
    if (db != nullptr) sqlite3_close_v2(db);
  }

  std::string Message() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

  [[noreturn]] void NotOurs(std::string_view why) const {
    throw StoreError(Quoted(file) + " is not a preference database (" + std::string(why) +
                     "); it was left untouched: move it away or pass another --profile");
  }

  [[noreturn]] void ReadFailed() const {
    throw StoreError("cannot read the preference database " + Quoted(file) + " (" + Message() +
                     "); check that it is readable and not locked by another program");
  }

  [[noreturn]] void WriteFailed(std::string_view key) const {
    throw StoreError("cannot write the preference key \"" + std::string(key) + "\" to " +
                     Quoted(file) + " (" + Message() +
                     "); check free disk space and that the file and its folder are writable");
  }

  // Errors that mean "these bytes are not a SQLite database we can use".
  static bool IsNotADatabase(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
  }

  Statement Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
      if (IsNotADatabase(rc)) NotOurs(Message());
      ReadFailed();
    }
    return Statement(statement);
  }

  void Exec(const char* sql) const {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      const int rc = sqlite3_extended_errcode(db);
      if (IsNotADatabase(rc)) NotOurs(Message());
      throw StoreError("cannot set up the preference database " + Quoted(file) + " (" + Message() +
                       "); check that it and its folder are writable, or pass another --profile");
    }
  }

  void Open() {
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
      throw StoreError("cannot open or create the preference database " + Quoted(file) + " (" +
                       Message() +
                       "); check that its folder exists and is writable, or pass another --profile");
    }
    sqlite3_extended_result_codes(db, 1);
    // The command line and a running game may share a profile.
    sqlite3_busy_timeout(db, 2000);
    Exec(kConnectionSetup);
  }

  // Counts schema objects and finds `entries`; only reads the file.
  struct Schema {
    int objects = 0;
    bool hasEntries = false;
    bool entriesIsTable = false;
  };

  Schema ReadSchema() const {
    Schema schema;
    const Statement query = Prepare("SELECT type, name FROM sqlite_schema");
    for (;;) {
      const int rc = sqlite3_step(query.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        if (IsNotADatabase(rc)) NotOurs(Message());
        ReadFailed();
      }
      ++schema.objects;
      if (ColumnText(query.get(), 1) == "entries") {
        schema.hasEntries = true;
        schema.entriesIsTable = ColumnText(query.get(), 0) == "table";
      }
    }
    return schema;
  }

  void CheckEntriesShape() const {
    struct Column {
      std::string_view name;
      std::string_view declaredType;
      bool notNull;
      bool primaryKey;
    };
    // `key` may or may not carry NOT NULL; SQLite treats both alike here.
    static constexpr std::array<Column, 3> kExpected{{
        {"key", "TEXT", false, true},
        {"type", "TEXT", true, false},
        {"value", "", true, false},
    }};
    const Statement query = Prepare(
        "SELECT name, type, \"notnull\", pk FROM pragma_table_info('entries') ORDER BY cid");
    std::size_t index = 0;
    for (;;) {
      const int rc = sqlite3_step(query.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) ReadFailed();
      if (index >= kExpected.size()) NotOurs("its table \"entries\" has more than three columns");
      const Column& want = kExpected[index];
      const std::string_view name = ColumnText(query.get(), 0);
      const std::string declared(ColumnText(query.get(), 1));
      const bool notNull = sqlite3_column_int(query.get(), 2) != 0;
      const bool primaryKey = sqlite3_column_int(query.get(), 3) != 0;
      const bool typeMatches = declared.size() == want.declaredType.size() &&
                               strncasecmp(declared.c_str(), want.declaredType.data(),
                                           declared.size()) == 0;
      if (name != want.name || !typeMatches || primaryKey != want.primaryKey ||
          (want.notNull && !notNull)) {
        NotOurs("its table \"entries\" has a column \"" + std::string(name) +
                "\" where \"" + std::string(want.name) + "\" was expected, or of another kind");
      }
      ++index;
    }
    if (index != kExpected.size()) NotOurs("its table \"entries\" lacks columns");
  }

  void EnsureSchema() {
    Schema schema = ReadSchema();
    if (schema.objects == 0) {
      // An empty database (or a new file) becomes ours; take the write lock
      // first so that two processes do not both create the table.
      Exec("BEGIN IMMEDIATE");
      schema = ReadSchema();
      if (schema.objects == 0) {
        if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
          const std::string why = Message();
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
          throw StoreError("cannot create the table of the preference database " + Quoted(file) +
                           " (" + why + "); check that it and its folder are writable");
        }
        schema.hasEntries = schema.entriesIsTable = true;
      }
      Exec("COMMIT");
    }
    if (!schema.hasEntries) NotOurs("it is a SQLite database without a table \"entries\"");
    if (!schema.entriesIsTable) NotOurs("its \"entries\" is not a table");
    CheckEntriesShape();
  }

  void PrepareAll() {
    lookup = Prepare("SELECT key, type, value FROM entries WHERE key = ?1");
    put = Prepare(
        "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    remove = Prepare("DELETE FROM entries WHERE key = ?1");
    removeAll = Prepare("DELETE FROM entries");
    list = Prepare("SELECT key, type, value FROM entries ORDER BY key");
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
    if (present != nullptr) *present = true;
    return ReadRow(statement, 0, 1, 2);
  }

  template <typename Bind>
  void Write(std::string_view key, Type type, Bind bindValue) {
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
  impl_->Open();
  if (sqlite3_db_readonly(impl_->db, "main") == 1) {
    throw StoreError("the preference database " + Quoted(impl_->file) +
                     " can only be read; make it writable or pass another --profile");
  }
  impl_->EnsureSchema();
  impl_->PrepareAll();
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

const std::filesystem::path& SqlitePreferenceStore::File() const { return impl_->file; }

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  bool present = false;
  impl_->Find(key, &present);
  return present;
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto entry = impl_->Find(key);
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
                     std::string(key) + "\" in " + Quoted(impl_->file) + "; store a finite value");
  }
  impl_->Write(key, Type::Float, [value](sqlite3_stmt* s) {
    return sqlite3_bind_double(s, 3, static_cast<double>(value));
  });
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  impl_->Write(key, Type::Text, [value](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* statement = impl_->remove.get();
  const Use use(statement);
  if (BindText(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
    impl_->WriteFailed(key);
  }
}

void SqlitePreferenceStore::DeleteAll() {
  sqlite3_stmt* statement = impl_->removeAll.get();
  const Use use(statement);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    throw StoreError("cannot delete the entries of " + Quoted(impl_->file) + " (" +
                     impl_->Message() + "); check that the file and its folder are writable");
  }
}

// Each write is committed durably on its own; nothing is batched.
void SqlitePreferenceStore::Save() {}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::Entries() const {
  sqlite3_stmt* statement = impl_->list.get();
  const Use use(statement);
  std::vector<Entry> out;
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) impl_->ReadFailed();
    if (auto entry = ReadRow(statement, 0, 1, 2)) out.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace gloam
