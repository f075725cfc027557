#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gloamrest/services/PreferenceStore.h>

namespace gloam {

// The current engine's preference store, reached the way game code expects a
// per-install store: statically.
class Prefs {
public:
  static bool HasKey(std::string_view key);
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();

  static PreferenceStore& store();

  /// The writes of one game operation on the current engine's store, committed
  /// together at the end of the scope (see PreferenceStore::Batch):
  ///   { gloam::Prefs::Batch batch; SecurePrefs::SetInt(...); gloam::Prefs::SetInt(...); }
  /// Throws std::logic_error without a current engine, StoreError when the
  /// store cannot start or commit.
  class Batch : public PreferenceStore::Batch {
  public:
    Batch();
  };
};

}  // namespace gloam
