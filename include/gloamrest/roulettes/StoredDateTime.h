#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gloamrest/roulettes/DateTime.h>

/// A cooldown's stored end that does not read as a date-time; the message names the key and says
/// that deleting the entry clears the cooldown.
class StoredDateTimeError : public DateTimeFormatError {
public:
  /// `why` says what is wrong with `text`, the entry under `key`.
  StoredDateTimeError(std::string key, std::string text, const std::string& why);

  /// The key whose entry does not read, e.g. "timeRoulette".
  const std::string& key() const { return key_; }
  /// What the entry holds, cut to 40 characters and with control characters shown as '?'.
  const std::string& shownText() const { return shownText_; }

private:
  std::string key_;
  std::string shownText_;
};

/// The end stored under `key` (plain, or through SecurePrefs when `secure`); nothing when the key
/// is absent or, when `secure`, its entry does not decrypt (it then reads as the key's default).
/// Throws StoredDateTimeError naming the key when the text is not a date-time.
std::optional<DateTime> ReadStoredDateTime(std::string_view key, bool secure);
