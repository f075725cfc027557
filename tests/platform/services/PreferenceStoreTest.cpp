// The reading and batch rules every preference store keeps, checked on each of them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "TempDir.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SqlitePreferenceStore.h"

namespace gloam {
namespace {

using Type = PreferenceStore::Type;

// One store under test: a label for listings and a factory. The factory receives the test's own
// folder, which a store without a file ignores.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<PreferenceStore>(const std::filesystem::path& dir)> make;
};

// Names the store in test listings instead of dumping the struct's bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

// The framework builds a new fixture for each test and store kind, so no test sees the entries of
// another.
class PreferenceStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
  void SetUp() override { store = GetParam().make(dir.path()); }

  // Declared before the store so that it outlives it: members are destroyed in reverse order, and
  // the store may have a file open in this folder.
  testing::TempDir dir;
  std::unique_ptr<PreferenceStore> store;
};

TEST_P(PreferenceStoreTest, AbsentKeysReadAsTheCallersDefault) {
  EXPECT_FALSE(store->HasKey("hands"));
  EXPECT_EQ(store->GetInt("hands"), 0);
  EXPECT_EQ(store->GetInt("hands", -7), -7);
  EXPECT_EQ(store->GetFloat("mainVolume"), 0.0f);
  EXPECT_EQ(store->GetFloat("mainVolume", 0.5f), 0.5f);
  EXPECT_EQ(store->GetString("Resolution"), "");
  EXPECT_EQ(store->GetString("Resolution", "800x600"), "800x600");
  // Reading with a default must not create the entry: after all the getters above the store is
  // still empty.
  EXPECT_TRUE(store->entries().empty());
}

TEST_P(PreferenceStoreTest, KeepsEachTypeExactly) {
  const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()};
  for (const std::int32_t v : ints) {
    // The default 42 is not among the values, so a lost or mistyped entry cannot pass for a stored
    // one.
    store->SetInt("i", v);
    EXPECT_EQ(store->GetInt("i", 42), v);
  }
  const float floats[] = {0.0f, -0.0f, 0.1f, -123.456f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity()};
  for (const float v : floats) {
    store->SetFloat("f", v);
    const float back = store->GetFloat("f", 42.0f);
    EXPECT_EQ(back, v);
    // The comparison above holds for 0.0f and -0.0f alike, so a lost minus sign shows only here.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  // The length 10 counts the NUL, 3 + 1 + 6, and keeps the text from ending after "nul". The last
  // text mixes two-byte and four-byte UTF-8 sequences.
  const std::string texts[] = {"", "1920x1080", std::string("nul\0inside", 10),
                               "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80"};
  for (const auto& v : texts) {
    store->SetString("t", v);
    // For the empty text the default tells the cases apart: a stored "" must come back as "", not
    // as "default".
    EXPECT_EQ(store->GetString("t", "default"), v);
  }
}

TEST_P(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault) {
  store->SetInt("int", 5);
  store->SetFloat("float", 2.5f);
  // The text would parse as a number, yet GetInt and GetFloat must not convert it.
  store->SetString("text", "7");
  struct Case {
    const char* key;
    Type read;
  };
  for (const Case& c : {Case{"int", Type::Float}, Case{"int", Type::Text},
                        Case{"float", Type::Int}, Case{"float", Type::Text},
                        Case{"text", Type::Int}, Case{"text", Type::Float}}) {
    SCOPED_TRACE(c.key);
    // A key counts as present whatever its type, so HasKey being true does not promise that a
    // given getter finds a value.
    EXPECT_TRUE(store->HasKey(c.key));
    switch (c.read) {
      case Type::Int: EXPECT_EQ(store->GetInt(c.key, -3), -3); break;
      case Type::Float: EXPECT_EQ(store->GetFloat(c.key, -3.0f), -3.0f); break;
      case Type::Text: EXPECT_EQ(store->GetString(c.key, "d"), "d"); break;
    }
  }
}

TEST_P(PreferenceStoreTest, WritingAnotherTypeReplacesTheEntry) {
  store->SetInt("fps", 30);
  store->SetString("fps", "60");
  EXPECT_EQ(store->GetInt("fps", -1), -1);
  EXPECT_EQ(store->GetString("fps"), "60");
  store->SetFloat("fps", 1.5f);
  EXPECT_EQ(store->GetString("fps", "gone"), "gone");
  EXPECT_EQ(store->GetFloat("fps"), 1.5f);
  // A key has one entry, not one for each type: after int, text and float only the last write is
  // left.
  ASSERT_EQ(store->entries().size(), 1u);
  EXPECT_EQ(store->entries()[0].type, Type::Float);
}

TEST_P(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKey) {
  store->SetInt("score", 10);
  store->SetInt("CountZombie", 3);
  store->DeleteKey("score");
  // Deleting a key that does not exist is no error and leaves the others alone.
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("score"));
  EXPECT_EQ(store->GetInt("score", -1), -1);
  EXPECT_EQ(store->GetInt("CountZombie"), 3);
}

TEST_P(PreferenceStoreTest, DeleteAllEmptiesTheStore) {
  store->SetInt("score", 10);
  store->SetFloat("mainVolume", 0.3f);
  store->SetString("timeRoulette", "x");
  store->DeleteAll();
  EXPECT_TRUE(store->entries().empty());
  EXPECT_FALSE(store->HasKey("score"));
  store->SetInt("score", 1);  // still usable afterwards
  EXPECT_EQ(store->GetInt("score"), 1);
}

TEST_P(PreferenceStoreTest, EntriesAreSortedByKeyWithTheirTypes) {
  // Written in the order b, a, c, A, so neither the order of writing nor a sort that ignores case
  // would give the expected A, a, b, c.
  store->SetString("b", "text");
  store->SetInt("a", 1);
  store->SetFloat("c", 0.25f);
  store->SetInt("A", 2);  // upper case sorts before lower case, byte-wise
  const auto entries = store->entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "A");
  EXPECT_EQ(entries[1].key, "a");
  EXPECT_EQ(entries[1].type, Type::Int);
  // std::get throws if the variant holds another type, so this also checks that the value agrees
  // with the type field.
  EXPECT_EQ(std::get<std::int32_t>(entries[1].value), 1);
  EXPECT_EQ(entries[2].key, "b");
  EXPECT_EQ(entries[2].type, Type::Text);
  EXPECT_EQ(std::get<std::string>(entries[2].value), "text");
  EXPECT_EQ(entries[3].key, "c");
  EXPECT_EQ(entries[3].type, Type::Float);
  EXPECT_EQ(std::get<float>(entries[3].value), 0.25f);
}

TEST_P(PreferenceStoreTest, KeysAreExactTexts) {
  store->SetInt("Mode", 1);
  store->SetInt("", 2);
  // The key is three bytes long. A store that cut it at the NUL would file it under "a", which the
  // last check rules out.
  store->SetInt(std::string("a\0b", 3), 3);
  EXPECT_FALSE(store->HasKey("mode"));
  EXPECT_EQ(store->GetInt(""), 2);
  EXPECT_EQ(store->GetInt(std::string("a\0b", 3)), 3);
  EXPECT_FALSE(store->HasKey("a"));
}

TEST_P(PreferenceStoreTest, RefusesNaNAndKeepsTheOldValue) {
  store->SetFloat("musicVolume", 0.1f);
  // SQLite stores a NaN as NULL, so it would not come back as a float. Every store tested here
  // refuses it, while infinity is accepted.
  EXPECT_THROW(store->SetFloat("musicVolume", std::numeric_limits<float>::quiet_NaN()), StoreError);
  EXPECT_EQ(store->GetFloat("musicVolume"), 0.1f);
}

TEST_P(PreferenceStoreTest, SaveKeepsEverything) {
  store->SetInt("score", 9);
  store->Save();
  EXPECT_EQ(store->GetInt("score"), 9);
}

// --- batches: the writes of one operation, together or not at all --------

struct OperationFailed : std::runtime_error {
  // A type of its own, so that the tests can tell the failure they cause from a StoreError.
  OperationFailed() : std::runtime_error("the operation failed") {}
};

TEST_P(PreferenceStoreTest, ABatchCommitsItsWritesAtTheEndOfItsScopeAndSeesThemMeanwhile) {
  store->SetInt("coins", 10);
  {
    // Leaving the scope normally commits, with no call to Commit; the batch undoes its writes when
    // an exception passes through or Rollback is called.
    PreferenceStore::Batch batch{*store};
    store->SetInt("coins", 8);
    store->SetInt("hands", 1);
    EXPECT_EQ(store->GetInt("coins"), 8) << "a batch reads its own writes";
  }
  EXPECT_EQ(store->GetInt("coins"), 8);
  EXPECT_EQ(store->GetInt("hands"), 1);
}

TEST_P(PreferenceStoreTest, AnExceptionLeavingABatchUndoesEveryKindOfWriteAndGoesOn) {
  store->SetInt("coins", 10);
  store->SetString("energy", "100.0");
  store->SetFloat("mainVolume", 0.5f);
  const auto before = store->entries();
  // Overwrites two entries, adds one and deletes one, then runs an extra step and throws. The
  // batch is a local, so unwinding destroys it and takes the writes back before the exception
  // reaches the caller.
  const auto operation = [&](const std::function<void()>& last) {
    PreferenceStore::Batch batch{*store};
    store->SetInt("coins", 8);
    store->SetString("energy", "110.0");
    store->SetInt("hands", 1);
    store->DeleteKey("mainVolume");
    last();
    throw OperationFailed();
  };
  // The three runs share one store, so the later ones also show that a batch which was undone
  // leaves the store ready for the next.
  EXPECT_THROW(operation([] {}), OperationFailed);
  EXPECT_THROW(operation([&] { store->DeleteAll(); }), OperationFailed);
  // A write the store refuses fails the operation as a whole.
  EXPECT_THROW(operation([&] { store->SetFloat("musicVolume", std::numeric_limits<float>::quiet_NaN()); }),
               StoreError);
  // Both lists are sorted by key, so they can be compared place by place once the sizes match.
  const auto after = store->entries();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].value, before[i].value) << after[i].key;
  }
}

TEST_P(PreferenceStoreTest, CommitAndRollbackEndABatchEarlyAndOnlyOnce) {
  {
    PreferenceStore::Batch batch{*store};
    store->SetInt("score", 5);
    batch.Commit();
    batch.Rollback();  // too late: it is committed
  }
  EXPECT_EQ(store->GetInt("score"), 5);
  {
    PreferenceStore::Batch batch{*store};
    store->SetInt("score", 6);
    // The scope still ends normally after this, and the destructor must not commit what was rolled
    // back: score stays 5, not 6.
    batch.Rollback();
  }
  EXPECT_EQ(store->GetInt("score"), 5);
  store->SetInt("score", 7);  // the store writes on its own again
  EXPECT_EQ(store->GetInt("score"), 7);
}

TEST_P(PreferenceStoreTest, ANestedBatchJoinsTheOuterOne) {
  // Its writes land with the outer batch's, and go with them.
  EXPECT_THROW(
      {
        PreferenceStore::Batch outer{*store};
        store->SetInt("score", 1);
        {
          PreferenceStore::Batch inner{*store};
          store->SetInt("CountZombie", 2);
        }
        throw OperationFailed();
      },
      OperationFailed);
  // The inner batch had ended normally, yet its write is gone too: its commit is final only when
  // the outer batch commits.
  EXPECT_FALSE(store->HasKey("score"));
  EXPECT_FALSE(store->HasKey("CountZombie"));

  // An inner one that fails takes back only its own writes when the outer
  // operation handles the failure and goes on.
  {
    PreferenceStore::Batch outer{*store};
    store->SetInt("coins", 5);
    try {
      // Lives inside the try block, so it is destroyed, and its writes undone, before the handler
      // runs and the outer batch goes on.
      PreferenceStore::Batch inner{*store};
      store->SetInt("hands", 1);
      store->SetInt("coins", 0);
      throw OperationFailed();
    } catch (const OperationFailed&) {
    }
    store->SetInt("shields", 2);
  }
  // The inner failure returns coins from 0 to the 5 written by the outer batch, not to the state
  // before it, where the key was absent. The write made after the failure is kept as well.
  EXPECT_EQ(store->GetInt("coins"), 5);
  EXPECT_FALSE(store->HasKey("hands"));
  EXPECT_EQ(store->GetInt("shields"), 2);
}

// Runs each TEST_P above once for every store listed, so a new kind of store gets all the rules by
// adding a StoreKind here. The last function turns the label into the end of the test name, where
// only letters, digits and underscores are allowed, and the labels must differ.
INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreTest,
    ::testing::Values(
        StoreKind{"Memory",
                  [](const std::filesystem::path&) -> std::unique_ptr<PreferenceStore> {
                    return std::make_unique<MemoryPreferenceStore>();
                  }},
        StoreKind{"Sqlite",
                  [](const std::filesystem::path& dir) -> std::unique_ptr<PreferenceStore> {
                    return std::make_unique<SqlitePreferenceStore>(dir / "prefs.sqlite");
                  }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gloam
