#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gloamrest/roulettes/DateTime.h>

// A cooldown's end as the preference store keeps it: date-time text under a
// plain key or a SecurePrefs key.
class StoredDateTimeError : public DateTimeFormatError {
public:
  StoredDateTimeError(std::string key, std::string text, const std::string& why);

  // The key whose entry does not read, "timeRoulette".
  const std::string& key() const { return key_; }
  // What the entry holds, shortened and with control characters shown as '?'.
  const std::string& shownText() const { return shownText_; }

private:
  std::string key_;
  std::string shownText_;
};

// The end stored under `key`; nothing when the key is absent (or, when
// `secure`, its entry does not decrypt: it then reads as the key's default).
// Throws StoredDateTimeError naming the key when the text is not a date-time;
// the message says that deleting the entry clears the cooldown.
std::optional<DateTime> ReadStoredDateTime(std::string_view key, bool secure);
