#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gloamrest/services/Settings.h>

namespace gloam {

// Reads a settings file (TOML) over `base`: every setting the file names
// replaces the base value, the rest stay. Throws SettingsError for a missing or
// unreadable file, anything but a regular file of at most 4 MiB, TOML syntax errors, unknown sections or settings, and values
// of the wrong type or out of range; the message names the file, the line and
// column, the setting (e.g. `secure_prefs.key`) and what to do.
Settings LoadSettingsFile(const std::filesystem::path& file, Settings base = {});

// Like LoadSettingsFile, but a file that does not exist gives `base` unchanged
// (a profile without `settings.toml` runs on the built-in values).
Settings LoadSettingsFileIfPresent(const std::filesystem::path& file, Settings base = {});

// Reads settings from text already read, naming `file` in its messages.
Settings LoadSettingsText(std::string_view text, const std::filesystem::path& file, Settings base = {});

// Every setting by its full name ("time.ntp_port"), with its value written as
// in a settings file, in schema order (for `gloamrest settings show`).
std::vector<std::pair<std::string, std::string>> DescribeSettings(const Settings& settings);

// Sets one setting in a settings file, creating the file if needed. `value` is
// written as in the file (`123`, `["a", "b"]`); a text setting takes `value` as
// it is unless it is quoted. The result is checked as a whole before the file is replaced
// atomically, so a bad value leaves the file as it was. Comments in the file
// are not kept.
void SetSettingInFile(const std::filesystem::path& file, std::string_view name,
                      std::string_view value);

}  // namespace gloam
