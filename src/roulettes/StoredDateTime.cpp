/*
 * Reads a date-time from the secure or the plain preferences and keeps three outcomes apart: a
 * missing entry gives nullopt, good text gives the value, and text that does not parse throws an
 * error naming the entry.
 */
#include <gloamrest/roulettes/StoredDateTime.h>

#include <fmt/format.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/engine/device/Prefs.h>

namespace {

constexpr std::size_t kShownChars = 40;

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, kShownChars)) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    shown += u < 0x20 || u == 0x7f ? '?' : c;
  }
  // A text of 45 characters shows its first 40 and then the dots.
  if (text.size() > kShownChars) shown += "...";
  return shown;
}

}  // namespace

// The base is initialised before the members, so key is still whole when the message is built and
// is moved from afterwards.
StoredDateTimeError::StoredDateTimeError(std::string key, std::string text, const std::string& why)
    : DateTimeFormatError(fmt::format("the stored \"{}\" is not a date-time (\"{}\": {}); delete that entry to clear "
                                      "the cooldown",
                                      key, Shown(text), why)),
      key_(std::move(key)),
      shownText_(Shown(text)) {}

std::optional<DateTime> ReadStoredDateTime(std::string_view key, bool secure) {
  std::optional<std::string> text;
  if (secure)
    text = SecurePrefs::Read(key);
  else if (gloam::Prefs::HasKey(key))
    text = gloam::Prefs::GetString(key);
  if (!text) return std::nullopt;
  try {
    return DateTime::Parse(*text);
  } catch (const DateTimeFormatError&) {
    const char* why = "not of the form YYYY-MM-DD HH:MM:SS[.fff], or not a calendar date";
    throw StoredDateTimeError(std::string(key), *text, why);
  }
}
