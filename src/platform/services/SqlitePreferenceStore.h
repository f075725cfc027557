#pragma once

#include <filesystem>
#include <memory>

#include <gloamrest/services/PreferenceStore.h>

namespace gloam {

// The preference store of a profile: one SQLite file holding the table
//   entries(key TEXT PRIMARY KEY, type TEXT NOT NULL
//           CHECK (type IN ('int','float','text')), value NOT NULL).
// A write outside a batch is its own committed transaction; a batch is one
// transaction, its inner batches savepoints. Opening never changes a file that
// is not already a preference database (or empty), nor anything that is not a
// regular file: such a path gives a StoreError that names it and says what to do.
class SqlitePreferenceStore final : public PreferenceStore {
public:
  // Opens the file, or creates it with the table when it does not exist.
  explicit SqlitePreferenceStore(std::filesystem::path file);
  ~SqlitePreferenceStore() override;

  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  const std::filesystem::path& File() const;

  // Reads throw StoreError only when the file cannot be read at all; a key
  // held in another type, or a row edited to a value of the wrong kind, reads
  // as the default.
  bool HasKey(std::string_view key) const override;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

  // Writes throw StoreError when they cannot be committed (and for NaN, which
  // SQLite cannot hold as a number).
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override;

  // Rows whose value does not fit their type are left out.
  std::vector<Entry> entries() const override;

  // The outermost batch waits for the file's write lock as long as any write
  // (two seconds) and then throws StoreError.
  void BeginBatch() override;
  void CommitBatch() override;
  void RollbackBatch() noexcept override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
