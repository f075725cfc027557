#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gloamrest/services/PreferenceStore.h>

namespace gloam {

// A preference store that lives only as long as the object: for tests and for
// runs that must leave no trace. Same reading and batch rules as the file store.
class MemoryPreferenceStore final : public PreferenceStore {
public:
  bool HasKey(std::string_view key) const override;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

  void SetInt(std::string_view key, std::int32_t value) override;
  // Throws StoreError for NaN, which the file store cannot hold either.
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override;

  std::vector<Entry> entries() const override;

  void BeginBatch() override;
  void CommitBatch() override;
  void RollbackBatch() noexcept override;

private:
  using Value = std::variant<std::int32_t, float, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;
  Map entries_;
  // The entries as each open batch found them, innermost last: a store holds
  // a few dozen entries, so a copy is the simplest exact undo.
  std::vector<Map> batchStarts_;
};

}  // namespace gloam
