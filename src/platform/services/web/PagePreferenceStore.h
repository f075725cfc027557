#pragma once

#include <string>

#include <gloamrest/services/PreferenceStore.h>

#include "platform/services/MemoryPreferenceStore.h"

namespace gloam {

// The browser build's preference store: the entries as one JSON record in the
// page's storage (see PageStorage.h), written whole after each change outside
// a batch and when the outermost batch commits. One write replaces the whole
// record, so the writes of one game operation land together or not at all.
class PagePreferenceStore final : public PreferenceStore {
public:
  // Reads the record `name`; throws StoreError naming it when it cannot be read.
  explicit PagePreferenceStore(std::string name);

  bool HasKey(std::string_view key) const override;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

  void SetInt(std::string_view key, std::int32_t value) override;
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
  void Changed();
  void Persist();

  std::string name_;
  MemoryPreferenceStore entries_;  // the same reading and batch rules as every store
  int openBatches_ = 0;
};

}  // namespace gloam
