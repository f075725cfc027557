#pragma once

#include <filesystem>
#include <memory>

#include <gloamrest/services/SecureStore.h>

namespace gloam {

// The secure store of a profile: one SQLite file, readable and writable by its
// owner alone (mode 0600), holding the table
//   entries(key TEXT PRIMARY KEY, value TEXT NOT NULL).
// Every write is its own committed transaction. Opening never changes a file
// that is not already such a database (or empty), nor anything that is not a
// regular file: that gives a StoreError naming the file and saying what to do.
class SqliteSecureStore final : public SecureStore {
public:
  explicit SqliteSecureStore(std::filesystem::path file);
  ~SqliteSecureStore() override;
  SqliteSecureStore(const SqliteSecureStore&) = delete;
  SqliteSecureStore& operator=(const SqliteSecureStore&) = delete;

  const std::filesystem::path& File() const;

  bool HasKey(std::string_view key) const override;
  // A row edited to hold something other than text reads as that value's text.
  std::string Read(std::string_view key) const override;
  void Write(std::string_view key, std::string_view value) override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
