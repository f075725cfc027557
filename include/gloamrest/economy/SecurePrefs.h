#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The encrypted face of the preference store. An entry lives under the MD5 of key + salt + device
/// id (32 lowercase hex) as Base64 of the DES-CBC encrypted UTF-16LE text. Salt, key and IV come
/// from the build settings; the facade keeps no state, so every call reaches the current engine's
/// store (each throws std::logic_error without a current engine).
class SecurePrefs {
public:
  /// Statics only.
  SecurePrefs() = delete;

  /// Stores `value` encrypted; throws std::invalid_argument for text that is not UTF-8.
  static void SetString(std::string_view key, std::string_view value);
  /// The decrypted text; `defaultValue` when the entry is absent or does not decrypt.
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  /// GetString with an empty default.
  static std::string GetString(std::string_view key);

  /// Stores the decimal text of `value`.
  static void SetInt(std::string_view key, std::int32_t value);
  /// The whole decrypted text must be a decimal int32, "-" allowed, else `defaultValue` (also when
  /// absent or unreadable).
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
  /// GetInt with default 0.
  static std::int32_t GetInt(std::string_view key);

  /// Stores the shortest text that reads back to the same float, "." as decimal point.
  static void SetFloat(std::string_view key, float value);
  /// The whole decrypted text must be a float, else `defaultValue` (also when absent or
  /// unreadable).
  static float GetFloat(std::string_view key, float defaultValue);
  /// GetFloat with default 0.
  static float GetFloat(std::string_view key);

  /// An entry exists under the key's hashed name (readable or not).
  static bool HasKey(std::string_view key);
  /// Removes the entry; nothing when absent.
  static void DeleteKey(std::string_view key);
  /// Empties the whole preference store, plain entries included.
  static void DeleteAll();
  /// Flushes the store (every write is already durable).
  static void Save();

  /// The stored name of a key on this device, for tools that list the store.
  static std::string HashedName(std::string_view key);

  /// The decrypted text of a present entry, or nothing (absent or unreadable); tools use it to tell
  /// an unreadable entry from a stored default.
  static std::optional<std::string> Read(std::string_view key);

private:
  static std::string md5(std::string_view key);
  static std::string encrypt(std::string_view text);
  // Nothing when the stored text is not Base64 of a whole DES-CBC block
  // sequence with a good fill holding UTF-16LE.
  static std::optional<std::string> decrypt(std::string_view stored);
};
