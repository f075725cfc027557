#include "platform/services/SqliteFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <gloamrest/services/PreferenceStore.h>

namespace gloam::sqlite {

namespace {

// The default rollback journal is used on purpose: the database stays one file
// that a player can copy or move, with no -wal/-shm companions; writes are few
// (one commit per game operation) and come from one process at a time, so
// WAL's speed and its readers-beside-a-writer buy nothing. A crash at any
// instant leaves the journal, and the next open rolls the unfinished
// transaction back. synchronous=EXTRA makes a commit durable before the call
// returns, also across a power cut: the folder is synced after the journal is
// deleted, the step that commits.
constexpr const char* kConnectionSetup = "PRAGMA synchronous = EXTRA";

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Errors that mean "these bytes are not a SQLite database we can use".
bool IsNotADatabase(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string CountWord(std::size_t n) {
  static constexpr std::array<const char*, 6> kWords{"no", "one", "two", "three", "four", "five"};
  return n < kWords.size() ? kWords[n] : std::to_string(n);
}

}  // namespace

std::string Quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string_view{} : std::string_view(text, static_cast<std::size_t>(bytes));
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

SqliteFile::SqliteFile(std::filesystem::path file, const TableShape& shape)
    : file_(std::move(file)), shape_(shape) {
  try {
    CheckRegularFile();
    if (shape_.ownerOnly) CreatePrivately();
    Open();
    if (sqlite3_db_readonly(db_, "main") == 1) {
      throw StoreError("the " + std::string(shape_.kind) + " " + Quoted(file_) +
                       " can only be read; make it writable or pass another --profile");
    }
    EnsureSchema();
    if (shape_.ownerOnly) MakePrivate();
  } catch (...) {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteFile::~SqliteFile() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

std::string SqliteFile::Message() const { return db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory"; }

void SqliteFile::NotOurs(std::string_view why) const {
  throw StoreError(Quoted(file_) + " is not a " + std::string(shape_.kind) + " (" + std::string(why) +
                   "); it was left untouched: move it away or pass another --profile");
}

void SqliteFile::ReadFailed() const {
  throw StoreError("cannot read the " + std::string(shape_.kind) + " " + Quoted(file_) + " (" + Message() +
                   "); check that it is readable and not locked by another program");
}

void SqliteFile::WriteFailed(std::string_view key) const {
  if (BatchLost()) batchLost_ = true;
  throw StoreError("cannot write the " + std::string(shape_.keyKind) + " \"" + std::string(key) + "\" to " +
                   Quoted(file_) + " (" + Message() +
                   "); check free disk space and that the file and its folder are writable");
}

Statement SqliteFile::Prepare(const char* sql) const {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) {
    if (IsNotADatabase(rc)) NotOurs(Message());
    ReadFailed();
  }
  return Statement(statement);
}

void SqliteFile::Exec(const char* sql) const {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int rc = sqlite3_extended_errcode(db_);
    if (IsNotADatabase(rc)) NotOurs(Message());
    throw StoreError("cannot set up the " + std::string(shape_.kind) + " " + Quoted(file_) + " (" + Message() +
                     "); check that it and its folder are writable, or pass another --profile");
  }
}

// A FIFO would block the open for ever, a device would swallow the writes or
// feed endless bytes, and a folder gives SQLite's vague "unable to open". The
// rollback journal beside the file is opened too, so it is checked as well.
void SqliteFile::CheckRegularFile() const {
  const std::filesystem::path journal = file_.string() + "-journal";
  for (const std::filesystem::path* path : {&file_, &journal}) {
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) continue;  // absent: made when needed; other failures: the open reports them
    if (S_ISREG(st.st_mode)) continue;
    const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                     : "not a regular file";
    throw StoreError(Quoted(*path) + " is " + what + ", not " +
                     (path == &file_ ? "a " + std::string(shape_.kind) + " file"
                                     : "the journal of the " + std::string(shape_.kind)) +
                     "; it was left untouched: move it away or pass another --profile");
  }
}

void SqliteFile::Open() {
  const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    throw StoreError("cannot open or create the " + std::string(shape_.kind) + " " + Quoted(file_) + " (" +
                     Message() + "); check that its folder exists and is writable, or pass another --profile");
  }
  sqlite3_extended_result_codes(db_, 1);
  // The command line and a running game may share a profile.
  sqlite3_busy_timeout(db_, 2000);
  Exec(kConnectionSetup);
}

// Counts schema objects and finds `entries`; only reads the file.
SqliteFile::Schema SqliteFile::ReadSchema() const {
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

void SqliteFile::CheckEntriesShape() const {
  const Statement query =
      Prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info('entries') ORDER BY cid");
  const std::span<const Column> expected = shape_.columns;
  std::size_t index = 0;
  for (;;) {
    const int rc = sqlite3_step(query.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) ReadFailed();
    if (index >= expected.size())
      NotOurs("its table \"entries\" has more than " + CountWord(expected.size()) + " columns");
    const Column& want = expected[index];
    const std::string_view name = ColumnText(query.get(), 0);
    const std::string declared(ColumnText(query.get(), 1));
    const bool notNull = sqlite3_column_int(query.get(), 2) != 0;
    const bool primaryKey = sqlite3_column_int(query.get(), 3) != 0;
    const bool typeMatches = declared.size() == want.declaredType.size() &&
                             strncasecmp(declared.c_str(), want.declaredType.data(), declared.size()) == 0;
    if (name != want.name || !typeMatches || primaryKey != want.primaryKey || (want.notNull && !notNull)) {
      NotOurs("its table \"entries\" has a column \"" + std::string(name) + "\" where \"" +
              std::string(want.name) + "\" was expected, or of another kind");
    }
    ++index;
  }
  if (index != expected.size()) NotOurs("its table \"entries\" lacks columns");
}

void SqliteFile::EnsureSchema() {
  CheckIntact();  // before anything is written, so that a refused file stays as it was
  Schema schema = ReadSchema();
  if (schema.objects == 0) {
    // An empty database (or a new file) becomes ours; take the write lock
    // first so that two processes do not both create the table.
    Exec("BEGIN IMMEDIATE");
    schema = ReadSchema();
    if (schema.objects == 0) {
      if (sqlite3_exec(db_, shape_.createTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = Message();
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreError("cannot create the table of the " + std::string(shape_.kind) + " " + Quoted(file_) +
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

// A damaged file answers reads at odds with each other (a listed key that is
// then not found) and a write can spread the damage: it is refused as it is.
void SqliteFile::CheckIntact() const {
  const Statement query = Prepare("PRAGMA integrity_check(1)");
  const int rc = sqlite3_step(query.get());
  if (rc != SQLITE_ROW) {
    if (IsNotADatabase(rc)) NotOurs(Message());
    ReadFailed();
  }
  const std::string_view verdict = ColumnText(query.get(), 0);
  if (verdict != "ok") {
    throw StoreError(Quoted(file_) + " is a damaged " + std::string(shape_.kind) + " (" + std::string(verdict) +
                     "); it was left untouched: restore it from a backup, or move it away to start afresh");
  }
}

// A new file is made with the owner's rights alone before SQLite sees it, so
// it is never readable by others, not even for a moment. (SQLite gives its
// journal the rights of the database file.)
void SqliteFile::CreatePrivately() const {
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  // Any failure but "exists" is left for the open to report with its advice.
  if (fd >= 0) ::close(fd);
}

// Only once the file is known to be ours: a foreign file keeps its rights too.
void SqliteFile::MakePrivate() const {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0 || (st.st_mode & 07777) != kOwnerOnly) {
    if (::chmod(file_.c_str(), kOwnerOnly) != 0) {
      throw StoreError("cannot make the " + std::string(shape_.kind) + " " + Quoted(file_) +
                       " private to its owner (" + std::strerror(errno) +
                       "); check that you own the file, or pass another --profile");
    }
  }
}

// --- batches ---------------------------------------------------------------

// Inside a batch, SQLite is back in autocommit mode only when it undid the
// transaction itself.
bool SqliteFile::BatchLost() const { return batchDepth_ > 0 && sqlite3_get_autocommit(db_) != 0; }

void SqliteFile::CheckBatchAlive(std::string_view key) const {
  if (batchLost_ || BatchLost()) {
    batchLost_ = true;
    throw StoreError("the " + std::string(shape_.keyKind) + " \"" + std::string(key) + "\" was not written to " +
                     Quoted(file_) + ": an earlier write of the same operation failed and the operation was undone");
  }
}

void SqliteFile::RunBatchStep(const char* sql, std::string_view what) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw StoreError("cannot " + std::string(what) + " " + Quoted(file_) + " (" + Message() +
                     "); check free disk space, that the file and its folder are writable and that no other "
                     "program holds the file");
  }
}

void SqliteFile::BeginBatch() {
  if (batchDepth_ == 0) {
    batchLost_ = false;
    RunBatchStep("BEGIN IMMEDIATE", "start writing to the " + std::string(shape_.kind));
  } else {
    if (batchLost_ || BatchLost()) {
      batchLost_ = true;
      throw StoreError("cannot go on writing to " + Quoted(file_) +
                       ": an earlier write of the same operation failed and the operation was undone");
    }
    RunBatchStep("SAVEPOINT batch", "start writing to the " + std::string(shape_.kind));
  }
  ++batchDepth_;
}

void SqliteFile::CommitBatch() {
  if (batchDepth_ == 0) return;
  if (batchDepth_ > 1) {
    if (batchLost_ || BatchLost()) {
      --batchDepth_;
      batchLost_ = true;
      throw StoreError("nothing of the operation was stored in " + Quoted(file_) +
                       ": an earlier write of it failed and it was undone");
    }
    const bool released = sqlite3_exec(db_, "RELEASE batch", nullptr, nullptr, nullptr) == SQLITE_OK;
    --batchDepth_;
    if (!released) {
      batchLost_ = true;
      throw StoreError("cannot end a part of an operation in " + Quoted(file_) + " (" + Message() +
                       "); the operation is undone");
    }
    return;
  }
  const bool lost = batchLost_ || BatchLost();
  batchDepth_ = 0;
  batchLost_ = false;
  if (lost) {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw StoreError("nothing of the operation was stored in " + Quoted(file_) +
                     ": an earlier write of it failed and it was undone");
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string why = Message();
    // A commit that could not finish (the lock, the disk) leaves the
    // transaction open; nothing of it may stay.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw StoreError("cannot commit to the " + std::string(shape_.kind) + " " + Quoted(file_) + " (" + why +
                     "); nothing of the operation was stored: check free disk space and that the file and its "
                     "folder are writable");
  }
}

void SqliteFile::RollbackBatch() noexcept {
  if (batchDepth_ == 0) return;
  --batchDepth_;
  if (sqlite3_get_autocommit(db_) != 0) {
    // SQLite undid the whole transaction already.
    batchLost_ = batchDepth_ > 0;
    return;
  }
  if (batchDepth_ > 0) {
    if (sqlite3_exec(db_, "ROLLBACK TO batch; RELEASE batch", nullptr, nullptr, nullptr) != SQLITE_OK)
      batchLost_ = true;
  } else {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    batchLost_ = false;
  }
}

}  // namespace gloam::sqlite
