#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gloamrest/services/PreferenceStore.h>

namespace gloam {

/// The current engine's preference store, reached the way game code expects a
/// per-install store: statically. Each call forwards to Engine::prefs() (see
/// PreferenceStore): a missing key, or one held in another type, reads as the default; a
/// store that fails throws StoreError, as does SetFloat of NaN. Every call throws
/// std::logic_error when no engine is current on this thread.
class Prefs {
public:
  /// True when the key holds a value of any type.
  static bool HasKey(std::string_view key);
  /// The value under the key, or `defaultValue` when it is missing or of another type.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  /// As GetInt.
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  /// As GetInt.
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// Stores the value under the key, replacing whatever type it held; durable on return
  /// (outside a Batch).
  static void SetInt(std::string_view key, std::int32_t value);
  /// As SetInt; NaN throws StoreError.
  static void SetFloat(std::string_view key, float value);
  /// As SetInt.
  static void SetString(std::string_view key, std::string_view value);
  /// Removes the key; a missing key: nothing.
  static void DeleteKey(std::string_view key);
  /// Removes every key of the install.
  static void DeleteAll();
  /// Every write is already durable; kept for game code that saves.
  static void Save();

  /// The current engine's store itself.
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
