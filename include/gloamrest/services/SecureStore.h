#pragma once

#include <string>
#include <string_view>

#include <gloamrest/services/PreferenceStore.h>  // StoreError

namespace gloam {

/// The device's secure key-value store: texts under text keys, kept apart from
/// the preference store (the backup of the player's progress lives here).
/// Failures to read or write throw StoreError; an implementation must throw it, with a
/// message naming the file and what to do, rather than lose or half-write a value.
class SecureStore {
public:
  virtual ~SecureStore() = default;

  /// True when the key holds a text (the empty text too).
  virtual bool HasKey(std::string_view key) const = 0;
  /// The text under `key`, or the empty text when there is none.
  virtual std::string Read(std::string_view key) const = 0;
  /// Replaces what was under `key`, durably on return; the write is whole or not at all.
  virtual void Write(std::string_view key, std::string_view value) = 0;
};

}  // namespace gloam
