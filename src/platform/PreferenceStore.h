#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gloam {

// The per-install store of 32-bit integers, 32-bit floats and texts under text
// keys. Reads of a missing key, or of a key held in another type, give the
// caller's default.
class PreferenceStore {
public:
  enum class Type { Int, Float, Text };
  struct Entry {
    std::string key;
    Type type;
    std::variant<std::int32_t, float, std::string> value;
  };

  virtual ~PreferenceStore() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;

  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Every write is already durable; Save flushes whatever the store batches.
  virtual void Save() = 0;

  // All entries, sorted by key (for tools such as `gloamrest prefs list`).
  virtual std::vector<Entry> Entries() const = 0;
};

// A store that cannot be opened, read or written. The message names the file
// and says what to do.
class StoreError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
