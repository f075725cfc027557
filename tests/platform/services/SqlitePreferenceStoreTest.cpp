#include "platform/services/SqlitePreferenceStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>

#include "ErrorMessage.h"
#include "RawDb.h"
#include "TempDir.h"

namespace gloam {
namespace {

using gloam::testing::MessageOf;

using ::testing::HasSubstr;
namespace fs = std::filesystem;

using gloam::testing::RawDb;


class SqlitePreferenceStoreTest : public ::testing::Test {
protected:
  testing::TempDir dir;
  fs::path file = dir / "prefs.sqlite";
};

TEST_F(SqlitePreferenceStoreTest, CreatesTheTableOfTheStoredFormat) {
  { SqlitePreferenceStore store(file); }
  RawDb raw(file);
  EXPECT_EQ(raw.Text("SELECT sql FROM sqlite_schema WHERE name = 'entries'"),
            "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL "
            "CHECK (type IN ('int','float','text')), value NOT NULL)");
}

TEST_F(SqlitePreferenceStoreTest, EntriesPersistAcrossReopening) {
  {
    SqlitePreferenceStore store(file);
    store.SetInt("score", 1234);
    store.SetFloat("mainVolume", 0.75f);
    store.SetString("Resolution", "1920x1080");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
  }
  SqlitePreferenceStore store(file);
  EXPECT_EQ(store.GetInt("score"), 1234);
  EXPECT_EQ(store.GetFloat("mainVolume"), 0.75f);
  EXPECT_EQ(store.GetString("Resolution"), "1920x1080");
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.entries().size(), 3u);
}

TEST_F(SqlitePreferenceStoreTest, StoresValuesInTheirNativeSqliteForm) {
  {
    SqlitePreferenceStore store(file);
    store.SetInt("i", -5);
    store.SetFloat("f", 0.5f);
    store.SetString("t", "x");
  }
  RawDb raw(file);
  EXPECT_EQ(raw.Text("SELECT group_concat(key || ':' || type || ':' || typeof(value) || ':' || "
                     "value, ' ') FROM (SELECT * FROM entries ORDER BY key)"),
            "f:float:real:0.5 i:int:integer:-5 t:text:text:x");
}

TEST_F(SqlitePreferenceStoreTest, WritesFromAnotherConnectionAreSeenAtOnce) {
  // Nothing is cached: the command line may change a profile a game has open.
  SqlitePreferenceStore store(file);
  store.SetInt("coins", 1);
  RawDb(file).Exec("UPDATE entries SET value = 2 WHERE key = 'coins'");
  EXPECT_EQ(store.GetInt("coins"), 2);
}

TEST_F(SqlitePreferenceStoreTest, HandEditedRowsOfTheWrongKindReadAsDefault) {
  { SqlitePreferenceStore store(file); }
  RawDb(file).Exec(
      "INSERT INTO entries VALUES ('i-text', 'int', 'abc'), ('i-real', 'int', 1.5), "
      "('i-big', 'int', 4294967296), ('f-text', 'float', 'x'), ('t-int', 'text', 5), "
      "('t-blob', 'text', x'00ff'), ('f-int', 'float', 3), ('ok', 'int', 7)");
  SqlitePreferenceStore store(file);
  EXPECT_EQ(store.GetInt("i-text", -1), -1);
  EXPECT_EQ(store.GetInt("i-real", -1), -1);
  EXPECT_EQ(store.GetInt("i-big", -1), -1);
  EXPECT_EQ(store.GetFloat("f-text", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("t-int", "d"), "d");
  EXPECT_EQ(store.GetString("t-blob", "d"), "d");
  EXPECT_EQ(store.GetFloat("f-int"), 3.0f);  // an integral REAL that SQLite kept as INTEGER
  EXPECT_TRUE(store.HasKey("i-text"));
  std::vector<std::string> listed;
  for (const auto& e : store.entries()) listed.push_back(e.key);
  EXPECT_EQ(listed, (std::vector<std::string>{"f-int", "ok"}));
  // The odd rows are left as they are.
  EXPECT_EQ(RawDb(file).Text("SELECT count(*) FROM entries"), "8");
}

TEST_F(SqlitePreferenceStoreTest, RefusesFilesThatAreNotPreferenceDatabasesAndLeavesThemAlone) {
  std::mt19937 rng(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string fakeHeader = std::string("SQLite format 3", 16) + noise.substr(0, 4080);
  const std::vector<std::pair<const char*, std::string>> cases{
      {"short text", "hello"},
      {"a settings file", "[time]\nntp_port = 123\n"},
      {"random bytes", noise},
      {"SQLite header then garbage", fakeHeader},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    testing::WriteFile(file, bytes);
    const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(file); });
    EXPECT_THAT(message, HasSubstr(file.string()));
    EXPECT_THAT(message, HasSubstr("is not a preference database"));
    EXPECT_THAT(message, HasSubstr("move it away or pass another --profile"));
    EXPECT_EQ(testing::ReadFile(file), bytes);
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
  }
}

TEST_F(SqlitePreferenceStoreTest, RefusesADamagedDatabaseAndLeavesItAlone) {
  // A row against the table's rules, written behind SQLite's back.
  { SqlitePreferenceStore store(file); }
  {
    RawDb raw(file);
    raw.Exec("PRAGMA writable_schema = ON");
    raw.Exec("UPDATE sqlite_schema SET sql = 'CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT, value)' "
             "WHERE name = 'entries'");
  }
  RawDb(file).Exec("INSERT INTO entries VALUES ('score', NULL, 5)");
  {
    RawDb raw(file);
    raw.Exec("PRAGMA writable_schema = ON");
    raw.Exec("UPDATE sqlite_schema SET sql = 'CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL "
             "CHECK (type IN (''int'',''float'',''text'')), value NOT NULL)' WHERE name = 'entries'");
  }
  // Found by the prefs_file fuzz target: an index out of step with its table,
  // and a damaged file without tables, which once got its table before the
  // damage was seen.
  const fs::path corpus = fs::path(GLOAMREST_SOURCE_DIR) / "fuzz/corpus/prefs_file";
  const fs::path index = dir / "index.sqlite";
  const fs::path bare = dir / "bare.sqlite";
  fs::copy_file(corpus / "crash-index-out-of-step.sqlite", index);
  fs::copy_file(corpus / "crash-damaged-without-tables.sqlite", bare);
  for (const fs::path& damaged : {file, index, bare}) {
    const std::string before = testing::ReadFile(damaged);
    const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(damaged); });
    EXPECT_THAT(message, HasSubstr("\"" + damaged.string() + "\" is a damaged preference database"));
    EXPECT_THAT(message, HasSubstr("left untouched: restore it from a backup"));
    EXPECT_EQ(testing::ReadFile(damaged), before);
  }
}

TEST_F(SqlitePreferenceStoreTest, RefusesDatabasesOfAnotherShapeAndLeavesThemAlone) {
  const std::vector<std::pair<const char*, std::string>> cases{
      {"another program's table", "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)"},
      {"entries with two columns", "CREATE TABLE entries(key TEXT PRIMARY KEY, value)"},
      {"entries with a fourth column",
       "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL, value NOT NULL, extra)"},
      {"entries keyed by integer",
       "CREATE TABLE entries(key INTEGER PRIMARY KEY, type TEXT NOT NULL, value NOT NULL)"},
      {"entries without a primary key",
       "CREATE TABLE entries(key TEXT, type TEXT NOT NULL, value NOT NULL)"},
      {"entries with a typed value",
       "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"},
      {"entries with nullable value",
       "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)"},
      {"columns in another order",
       "CREATE TABLE entries(type TEXT NOT NULL, key TEXT PRIMARY KEY, value NOT NULL)"},
      {"entries is a view", "CREATE TABLE t(a); CREATE VIEW entries AS SELECT a FROM t"},
  };
  for (const auto& [name, schema] : cases) {
    SCOPED_TRACE(name);
    fs::remove(file);
    RawDb(file).Exec(schema);
    const std::string before = testing::ReadFile(file);
    const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(file); });
    EXPECT_THAT(message, HasSubstr(file.string()));
    EXPECT_THAT(message, HasSubstr("is not a preference database"));
    EXPECT_EQ(testing::ReadFile(file), before);
  }
}

TEST_F(SqlitePreferenceStoreTest, AcceptsAnEmptyFileAndAnEntriesTableBesideOthers) {
  testing::WriteFile(file, "");
  {
    SqlitePreferenceStore store(file);
    store.SetInt("a", 1);
  }
  RawDb(file).Exec("CREATE TABLE notes(x)");
  SqlitePreferenceStore store(file);
  EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(SqlitePreferenceStoreTest, ReportsFilesThatCannotBeOpenedOrCreated) {
  testing::WriteFile(dir / "plain-file", "x");
  fs::create_directory(dir / "a-folder");
  const std::vector<std::pair<const char*, fs::path>> cases{
      {"folder missing", dir / "missing" / "prefs.sqlite"},
      {"parent is a file", dir / "plain-file" / "prefs.sqlite"},
      {"path is a folder", dir / "a-folder"},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(path); });
    EXPECT_THAT(message, HasSubstr(path.string()));
    EXPECT_THAT(message, HasSubstr("--profile"));
  }
  EXPECT_EQ(testing::ReadFile(dir / "plain-file"), "x");
}

TEST_F(SqlitePreferenceStoreTest, ReportsAFolderWithoutWritePermission) {
  if (testing::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path path = dir / "locked" / "prefs.sqlite";
  const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(path); });
  EXPECT_THAT(message, HasSubstr(path.string()));
  EXPECT_THAT(message, HasSubstr("writable"));
}

TEST_F(SqlitePreferenceStoreTest, ReportsAReadOnlyFile) {
  if (testing::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  { SqlitePreferenceStore store(file); }
  fs::permissions(file, fs::perms::owner_read);
  const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(file); });
  EXPECT_THAT(message, HasSubstr(file.string()));
  EXPECT_THAT(message, HasSubstr("make it writable"));
}

TEST_F(SqlitePreferenceStoreTest, ReadsAndWritesFailLoudlyWhileAnotherProgramLocksTheFile) {
  SqlitePreferenceStore store(file);
  store.SetInt("coins", 5);
  {
    RawDb other(file);
    other.Exec("BEGIN EXCLUSIVE");
    // A silent default here could be written back over the real value.
    EXPECT_THAT(MessageOf<StoreError>([&] { store.GetInt("coins"); }), HasSubstr(file.string()));
    const std::string message = MessageOf<StoreError>([&] { store.SetInt("coins", 6); });
    EXPECT_THAT(message, HasSubstr("\"coins\""));
    EXPECT_THAT(message, HasSubstr(file.string()));
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(store.GetInt("coins"), 5);  // the failed write left nothing behind
  store.SetInt("coins", 6);
  EXPECT_EQ(store.GetInt("coins"), 6);
}

// --- batches ---------------------------------------------------------------

TEST_F(SqlitePreferenceStoreTest, ABatchIsOneTransactionThatOtherConnectionsSeeOnlyWhenCommitted) {
  SqlitePreferenceStore store(file);
  store.SetInt("coins", 10);
  RawDb other(file);
  {
    PreferenceStore::Batch batch{store};
    store.SetInt("coins", 8);
    store.SetInt("hands", 1);
    EXPECT_EQ(other.Text("SELECT value FROM entries WHERE key = 'coins'"), "10");
    EXPECT_EQ(other.Text("SELECT count(*) FROM entries WHERE key = 'hands'"), "0");
  }
  EXPECT_EQ(other.Text("SELECT value FROM entries WHERE key = 'coins'"), "8");
  EXPECT_EQ(other.Text("SELECT value FROM entries WHERE key = 'hands'"), "1");
}

TEST_F(SqlitePreferenceStoreTest, AProcessThatDiesInsideABatchLeavesTheStateFromBefore) {
  { SqlitePreferenceStore(file).SetInt("coins", 10); }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Enough to spill into the file itself before the commit, so that only
    // the journal can put the old state back.
    SqlitePreferenceStore store(file);
    PreferenceStore::Batch batch{store};
    store.SetInt("coins", 0);
    const std::string filler(1024, 'x');
    for (int i = 0; i < 4000; ++i) store.SetString("filler" + std::to_string(i), filler);
    _exit(0);  // no destructor runs: the batch never ends
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-journal")) << "the child died with its transaction open";

  SqlitePreferenceStore store(file);
  EXPECT_EQ(store.GetInt("coins"), 10);
  EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(SqlitePreferenceStoreTest, ABatchThatCannotTakeTheWriteLockThrowsAtItsStartAndWritesNothing) {
  SqlitePreferenceStore store(file);
  store.SetInt("coins", 10);
  RawDb other(file);
  other.Exec("BEGIN IMMEDIATE");
  const std::string message = MessageOf<StoreError>([&] {
    PreferenceStore::Batch batch{store};
    store.SetInt("coins", 8);
  });
  EXPECT_THAT(message, HasSubstr(file.string()));
  EXPECT_THAT(message, HasSubstr("no other program holds the file"));
  other.Exec("ROLLBACK");
  EXPECT_EQ(store.GetInt("coins"), 10);
  {
    PreferenceStore::Batch batch{store};  // the store is whole again
    store.SetInt("coins", 8);
  }
  EXPECT_EQ(store.GetInt("coins"), 8);
}

// --- what stands where the file should be --------------------------------

TEST_F(SqlitePreferenceStoreTest, SomethingOtherThanARegularFileIsRefusedAtOnceAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  const std::vector<Case> cases{
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a named pipe"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "is a device"},
      {"endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir here;
    const fs::path path = here / "prefs.sqlite";
    c.make(path);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(path); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_THAT(message, HasSubstr(path.string()));
    EXPECT_THAT(message, HasSubstr(c.says));
    EXPECT_THAT(message, HasSubstr("--profile"));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(here.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{path}) << "nothing is made beside it";
    if (fs::is_directory(path)) {
      EXPECT_TRUE(fs::is_empty(path));
    }
  }
}

TEST_F(SqlitePreferenceStoreTest, ANamedPipeWhereItsJournalGoesIsRefusedAtOnce) {
  { SqlitePreferenceStore(file).SetInt("coins", 5); }
  const fs::path journal = dir / "prefs.sqlite-journal";
  ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  const std::string message = MessageOf<StoreError>([&] { SqlitePreferenceStore store(file); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_THAT(message, HasSubstr(journal.string() + "\" is a named pipe, not the journal"));
  EXPECT_TRUE(fs::is_fifo(journal));
  fs::remove(journal);  // a raw connection would hang on it
  EXPECT_EQ(RawDb(file).Text("SELECT value FROM entries WHERE key = 'coins'"), "5");
}

}  // namespace
}  // namespace gloam
