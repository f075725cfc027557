#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// What the SQLite file stores of a profile share: one file holding one table
// `entries` of a known shape, opened or created, and never changed when the
// file turns out to be something else.
namespace gloam::sqlite {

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

std::string Quoted(const std::filesystem::path& file);
std::string_view ColumnText(sqlite3_stmt* statement, int column);
// The statement runs before the call returns, so the text is not copied.
int BindText(sqlite3_stmt* statement, int index, std::string_view text);

struct Column {
  std::string_view name;
  std::string_view declaredType;  // compared without regard to case; "" for none
  bool notNull;                   // required when true; either is accepted when false
  bool primaryKey;
};

struct TableShape {
  // How messages name the file: "preference database".
  std::string_view kind;
  // How messages name a key: "preference key".
  std::string_view keyKind;
  // Creates `entries` in a new or empty file.
  const char* createTable;
  std::span<const Column> columns;
  // Keeps the file readable and writable by its owner alone (mode 0600).
  bool ownerOnly = false;
};

class SqliteFile {
public:
  // Opens the file, or creates it with the table; throws StoreError naming the
  // file and saying what to do when it cannot, or when it is not ours.
  SqliteFile(std::filesystem::path file, const TableShape& shape);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  sqlite3* db() const { return db_; }
  const std::filesystem::path& file() const { return file_; }

  Statement Prepare(const char* sql) const;
  std::string Message() const;

  [[noreturn]] void ReadFailed() const;
  [[noreturn]] void WriteFailed(std::string_view key) const;

  // Batches of writes that commit together. The outermost one is a
  // transaction that takes the file's write lock at once (BEGIN IMMEDIATE), so
  // it cannot fail half-way for want of the lock; inner ones are savepoints.
  // Begin and Commit throw StoreError; a failed Commit has rolled back.
  void BeginBatch();
  void CommitBatch();
  void RollbackBatch() noexcept;
  // Called before each write: throws when the write would land outside the
  // batch it belongs to, because SQLite already undid that batch after an
  // earlier failure (a full disk, an I/O error).
  void CheckBatchAlive(std::string_view key) const;

private:
  [[noreturn]] void NotOurs(std::string_view why) const;
  void CheckRegularFile() const;
  void Open();
  void Exec(const char* sql) const;
  struct Schema {
    int objects = 0;
    bool hasEntries = false;
    bool entriesIsTable = false;
  };
  Schema ReadSchema() const;
  void CheckEntriesShape() const;
  void CheckIntact() const;
  void EnsureSchema();
  void CreatePrivately() const;
  void MakePrivate() const;
  bool BatchLost() const;
  void RunBatchStep(const char* sql, std::string_view what);

  std::filesystem::path file_;
  TableShape shape_;
  sqlite3* db_ = nullptr;
  int batchDepth_ = 0;
  // SQLite rolled the open transaction back by itself; every write and
  // commit of the batch fails from then on, until the outermost one ends.
  mutable bool batchLost_ = false;
};

}  // namespace gloam::sqlite
