#include "platform/services/SqliteSecureStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <random>

#include <gloamrest/engine/core/Engine.h>
#include "ErrorMessage.h"
#include "RawDb.h"
#include "TempDir.h"
#include "platform/services/MemorySecureStore.h"

namespace gloam {
namespace {

using gloam::testing::MessageOf;

using ::testing::HasSubstr;
namespace fs = std::filesystem;

using gloam::testing::RawDb;


mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The behaviour every secure store shares, for both kinds.
using Factory = std::function<std::unique_ptr<SecureStore>(const fs::path& dir)>;
class SecureStoreContract : public ::testing::TestWithParam<std::pair<const char*, Factory>> {
protected:
  testing::TempDir dir;
  std::unique_ptr<SecureStore> store = GetParam().second(dir.path());
};

TEST_P(SecureStoreContract, AbsentKeysReadAsTheEmptyText) {
  EXPECT_FALSE(store->HasKey("1"));
  EXPECT_EQ(store->Read("1"), "");
}

TEST_P(SecureStoreContract, WritesReplaceWhatWasThere) {
  store->Write("1", "first");
  store->Write("1", "second");
  store->Write("2", "");
  EXPECT_EQ(store->Read("1"), "second");
  EXPECT_TRUE(store->HasKey("2")) << "an empty text is still an entry";
  EXPECT_EQ(store->Read("2"), "");
}

TEST_P(SecureStoreContract, KeepsTextsExactly) {
  const std::string text = std::string("{\"a\":\"\xc3\xa9\"}\n\t", 12) + std::string("\0x", 2);
  store->Write("k", text);
  EXPECT_EQ(store->Read("k"), text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SecureStoreContract,
    ::testing::Values(
        std::pair<const char*, Factory>{"Memory", [](const fs::path&) { return std::make_unique<MemorySecureStore>(); }},
        std::pair<const char*, Factory>{
            "Sqlite", [](const fs::path& d) { return std::make_unique<SqliteSecureStore>(d / "secure.sqlite"); }}),
    [](const auto& info) { return std::string(info.param.first); });

class SqliteSecureStoreTest : public ::testing::Test {
protected:
  testing::TempDir dir;
  fs::path file = dir / "secure.sqlite";
};

TEST_F(SqliteSecureStoreTest, CreatesTheTableOfTheStoredFormat) {
  { SqliteSecureStore store(file); }
  EXPECT_EQ(RawDb(file).Text("SELECT sql FROM sqlite_schema WHERE name = 'entries'"),
            "CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

TEST_F(SqliteSecureStoreTest, EntriesPersistAcrossReopening) {
  {
    SqliteSecureStore store(file);
    store.Write("1", "{\"score\":\"7\"}");
  }
  SqliteSecureStore store(file);
  EXPECT_EQ(store.Read("1"), "{\"score\":\"7\"}");
  EXPECT_EQ(RawDb(file).Text("SELECT typeof(value) FROM entries WHERE key = '1'"), "text");
}

TEST_F(SqliteSecureStoreTest, ANewFileIsReadableAndWritableByItsOwnerAlone) {
  const mode_t oldMask = ::umask(0);  // the widest mask a user could have
  { SqliteSecureStore store(file); }
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(file), 0600);
}

TEST_F(SqliteSecureStoreTest, AnOwnFileWithWiderRightsIsMadePrivate) {
  { SqliteSecureStore store(file); }
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  SqliteSecureStore store(file);
  EXPECT_EQ(ModeOf(file), 0600);
}

TEST_F(SqliteSecureStoreTest, RefusesForeignFilesAndLeavesThemAsTheyWere) {
  std::mt19937 rng(11);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::vector<std::pair<const char*, std::string>> files{
      {"short text", "hello"},
      {"random bytes", noise},
      {"SQLite header then garbage", std::string("SQLite format 3", 16) + noise},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    testing::WriteFile(file, bytes);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string message = MessageOf<StoreError>([&] { SqliteSecureStore store(file); });
    EXPECT_THAT(message, HasSubstr(file.string()));
    EXPECT_THAT(message, HasSubstr("is not a secure store database"));
    EXPECT_THAT(message, HasSubstr("move it away or pass another --profile"));
    EXPECT_EQ(testing::ReadFile(file), bytes);
    EXPECT_EQ(ModeOf(file), 0640) << "a foreign file keeps its rights";
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
  }
}

TEST_F(SqliteSecureStoreTest, RefusesDatabasesOfAnotherShapeAndLeavesThemAlone) {
  const std::vector<std::pair<const char*, std::string>> schemas{
      {"another program's table", "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)"},
      {"the preference store's table",
       "CREATE TABLE entries(key TEXT PRIMARY KEY, type TEXT NOT NULL, value NOT NULL)"},
      {"untyped value", "CREATE TABLE entries(key TEXT PRIMARY KEY, value NOT NULL)"},
      {"nullable value", "CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT)"},
      {"no primary key", "CREATE TABLE entries(key TEXT, value TEXT NOT NULL)"},
      {"entries is a view", "CREATE TABLE t(a); CREATE VIEW entries AS SELECT a FROM t"},
  };
  for (const auto& [name, schema] : schemas) {
    SCOPED_TRACE(name);
    fs::remove(file);
    RawDb(file).Exec(schema);
    const std::string before = testing::ReadFile(file);
    const mode_t mode = ModeOf(file);
    const std::string message = MessageOf<StoreError>([&] { SqliteSecureStore store(file); });
    EXPECT_THAT(message, HasSubstr("is not a secure store database"));
    EXPECT_EQ(testing::ReadFile(file), before);
    EXPECT_EQ(ModeOf(file), mode);
  }
}

TEST_F(SqliteSecureStoreTest, AcceptsAnEmptyFile) {
  testing::WriteFile(file, "");
  SqliteSecureStore store(file);
  store.Write("1", "x");
  EXPECT_EQ(store.Read("1"), "x");
  EXPECT_EQ(ModeOf(file), 0600);
}

TEST_F(SqliteSecureStoreTest, AWriteThatCannotCommitFailsLoudlyAndLeavesTheOldText) {
  SqliteSecureStore store(file);
  store.Write("1", "old");
  {
    RawDb other(file);
    other.Exec("BEGIN EXCLUSIVE");
    const std::string message = MessageOf<StoreError>([&] { store.Write("1", "new"); });
    EXPECT_THAT(message, HasSubstr("\"1\""));
    EXPECT_THAT(message, HasSubstr(file.string()));
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(store.Read("1"), "old");
}

TEST_F(SqliteSecureStoreTest, ReportsAPlaceWhereNoFileCanBeMade) {
  const fs::path path = dir / "missing" / "secure.sqlite";
  const std::string message = MessageOf<StoreError>([&] { SqliteSecureStore store(path); });
  EXPECT_THAT(message, HasSubstr(path.string()));
  EXPECT_THAT(message, HasSubstr("--profile"));
}

TEST_F(SqliteSecureStoreTest, ANamedPipeOrAFolderInItsPlaceIsRefusedAtOnceAndLeftAlone) {
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  const std::string pipe = MessageOf<StoreError>([&] { SqliteSecureStore store(file); });
  EXPECT_THAT(pipe, HasSubstr(file.string() + "\" is a named pipe"));
  EXPECT_TRUE(fs::is_fifo(file));
  EXPECT_EQ(ModeOf(file), 0644) << "not made private: it is not ours";
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_THAT(MessageOf<StoreError>([&] { SqliteSecureStore store(file); }), HasSubstr("is a folder"));
  EXPECT_TRUE(fs::is_empty(file));
}

// --- how the engine hands it out -----------------------------------------

TEST(EngineSecureStore, WithAProfileItIsSecureSqliteOpenedOnFirstUse) {
  testing::TempDir profile;
  EngineOptions options;
  options.profileDir = profile.path();
  Engine engine{std::move(options)};
  EXPECT_FALSE(fs::exists(profile / "secure.sqlite")) << "no file until the store is needed";
  engine.secure().Write("1", "kept");
  EXPECT_EQ(ModeOf(profile / "secure.sqlite"), 0600);
  EXPECT_EQ(RawDb(profile / "secure.sqlite").Text("SELECT value FROM entries WHERE key = '1'"), "kept");
}

TEST(EngineSecureStore, AForeignFileInTheProfileFailsOnlyWhatUsesIt) {
  testing::TempDir profile;
  testing::WriteFile(profile / "secure.sqlite", "not ours");
  EngineOptions options;
  options.profileDir = profile.path();
  Engine engine{std::move(options)};
  EXPECT_THAT(MessageOf<StoreError>([&] { engine.secure(); }), HasSubstr("is not a secure store database"));
  EXPECT_EQ(testing::ReadFile(profile / "secure.sqlite"), "not ours");
}

TEST(EngineSecureStore, WithoutAProfileItLivesInMemoryAndAnOverrideWins) {
  {
    Engine engine;
    engine.secure().Write("1", "x");
    EXPECT_NE(dynamic_cast<MemorySecureStore*>(&engine.secure()), nullptr);
  }
  auto given = std::make_unique<MemorySecureStore>();
  given->Write("1", "given");
  EngineOptions options;
  options.secureStore = std::move(given);
  Engine engine{std::move(options)};
  EXPECT_EQ(engine.secure().Read("1"), "given");
}

}  // namespace
}  // namespace gloam
