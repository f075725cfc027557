/*
 * Stands in for the preference store and makes writes to one chosen entry throw, so tests can see
 * how code copes with a write that fails partway through a series. Apart from Save, which does
 * nothing, calls are passed on to an in-memory store. Set `failKey` to pick the entry; reads,
 * deletes and batch calls are not affected by it.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/services/PreferenceStore.h>
#include "platform/services/MemoryPreferenceStore.h"

namespace economytest {

// A preference store whose writes to one entry fail, as on a full disk.
class FailingPrefs final : public gloam::PreferenceStore {
public:
  std::string failKey;  // the stored name (a secure key's hashed name); empty: none fails

  bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
  std::int32_t GetInt(std::string_view key, std::int32_t d) const override { return inner_.GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return inner_.GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return inner_.GetString(key, d); }
  void SetInt(std::string_view key, std::int32_t v) override {
    // Checked before the write is passed on, so a failed write leaves the entry's old value in
    // place.
    Check(key);
    inner_.SetInt(key, v);
  }
  void SetFloat(std::string_view key, float v) override {
    Check(key);
    inner_.SetFloat(key, v);
  }
  void SetString(std::string_view key, std::string_view v) override {
    Check(key);
    inner_.SetString(key, v);
  }
  void DeleteKey(std::string_view key) override { inner_.DeleteKey(key); }
  void DeleteAll() override { inner_.DeleteAll(); }
  void Save() override {}
  std::vector<Entry> entries() const override { return inner_.entries(); }
  void BeginBatch() override { inner_.BeginBatch(); }
  void CommitBatch() override { inner_.CommitBatch(); }
  void RollbackBatch() noexcept override { inner_.RollbackBatch(); }

private:
  void Check(std::string_view key) const {
    // The test for empty keeps "none fails" true even for a write whose own key is empty.
    if (!failKey.empty() && key == failKey) throw gloam::StoreError("disk full");
  }
  gloam::MemoryPreferenceStore inner_;
};

}  // namespace economytest
